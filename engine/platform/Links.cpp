/*
 * Checks that a string is a web link and starts xdg-open on it in a separate process. Open applies
 * the check, then the headless rule, then launches through the installed opener or a built-in
 * default, logging each outcome. The installed opener is one raw pointer shared by the process, so
 * it must stay alive until it is replaced.
 */
#include "engine/platform/Links.h"

#include "engine/platform/Application.h"
#include "engine/platform/Log.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace engine {
namespace {

// Starts the handler with no input and its output dropped, and reaps it from a thread
// of its own: a browser may keep xdg-open waiting for as long as it runs.
class DesktopOpener : public LinkOpener {
public:
    bool Launch(const std::vector<std::string>& argv) override {
        if (argv.empty()) return false;
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        // posix_spawnp reads the arguments up to a null pointer. The entries point into argv's own
        // strings, which outlive the call.
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return false;
        // Without waitpid a finished child would stay a zombie. The pid is captured by value
        // because the thread outlives this call.
        std::thread([pid] {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }).detach();
        return true;
    }
};

LinkOpener* g_opener = nullptr;

}  // namespace

bool Links::IsOpenable(const std::string& url) {
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web) return false;
    const std::size_t scheme = url.find("://") + 3;
    if (url.size() == scheme) return false;
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7F) return false;
    return true;
}

std::vector<std::string> Links::Command(const std::string& url) { return {"xdg-open", url}; }

void Links::SetOpener(LinkOpener* opener) { g_opener = opener; }

bool Links::Open(const std::string& url) {
    if (!IsOpenable(url)) {
        Log::Warning("Link not opened, not a web link: '{}'", url);
        return false;
    }
    // An installed opener is still called in a headless run.
    if (!g_opener && Application::IsHeadless()) {
        Log::Info("Link not opened in a headless run: {}", url);
        return false;
    }
    static DesktopOpener desktop;
    LinkOpener& opener = g_opener ? *g_opener : desktop;
    if (!opener.Launch(Command(url))) {
        Log::Warning("Link not opened, xdg-open could not be started: {}", url);
        return false;
    }
    Log::Info("Link opened: {}", url);
    return true;
}

}  // namespace engine
