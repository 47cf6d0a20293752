#pragma once
// Web links handed to the desktop's URL handler: `xdg-open URL` as an argument vector,
// never a shell line, so nothing in a link can become a command or an option. Only
// http and https links without spaces or control characters are opened; anything else
// is refused with a warning. A headless run never talks to the desktop: the link is
// logged and not handed on. Tests install a recording opener.
#include <string>
#include <vector>

namespace engine {

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Starts the program of argv[0] (looked up on PATH) with its arguments and does not
    // wait for it. False when it could not be started.
    virtual bool Launch(const std::vector<std::string>& argv) = 0;
};

class Links {
public:
    // True once the link has been handed to the opener and it started.
    static bool Open(const std::string& url);
    // Whether Open would hand this link on.
    static bool IsOpenable(const std::string& url);
    // The argument vector Open launches for a link.
    static std::vector<std::string> Command(const std::string& url);
    // Replaces the opener (not owned); nullptr goes back to the desktop's.
    static void SetOpener(LinkOpener* opener);
};

}  // namespace engine
