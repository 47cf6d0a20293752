#pragma once
// The game's log: three levels, to the console, to a file in the data folder,
// and to capturing sinks that tests install.
#include <fmt/format.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) { Info(std::string_view(fmt::format(f, std::forward<A>(a)...))); }
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... a) { Warning(std::string_view(fmt::format(f, std::forward<A>(a)...))); }
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) { Error(std::string_view(fmt::format(f, std::forward<A>(a)...))); }

// Sends the log to this file (truncated at open) in place of any earlier one. Returns
// false, with an error, when it cannot be opened.
bool OpenFile(const std::string& path);
// Console output on or off (tests keep it quiet).
void SetConsole(bool on);
}  // namespace Log

// Collects every line logged while it lives. Tests use it to check messages.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const;
    // Number of lines at this level whose text equals `text` exactly.
    int Count(LogLevel level, std::string_view text) const;
    // True if some line at this level contains `fragment`.
    bool Contains(LogLevel level, std::string_view fragment) const;
    void Clear();

private:
    struct Sink;
    std::shared_ptr<Sink> sink_;
};

}  // namespace engine
