/*
 * Sends messages of three levels through one spdlog logger, created on first use, to stderr and to
 * whatever sinks are added later. That logger's sink list is the shared state: OpenFile swaps its
 * file sink there, and each LogCapture adds its own sink and takes it out again. Additions go to
 * the back, which keeps the console sink in front.
 */
#include "engine/platform/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

namespace engine {

namespace {

spdlog::logger& Logger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        console->set_pattern("[%l] %v");
        auto l = std::make_shared<spdlog::logger>("wronghouse", console);
        l->set_level(spdlog::level::info);
        // Warnings and errors are flushed at once; info lines may wait in the file's buffer.
        l->flush_on(spdlog::level::warn);
        return l;
    }();
    return *logger;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

// Comparing with >= folds critical into Error, while levels below warn, such as debug, become
// Info.
LogLevel FromSpd(spdlog::level::level_enum level) {
    if (level >= spdlog::level::err) return LogLevel::Error;
    if (level == spdlog::level::warn) return LogLevel::Warning;
    return LogLevel::Info;
}

}  // namespace

namespace Log {

// The text is passed as an argument to "{}", so braces inside a message are printed and not read
// as placeholders.
void Write(LogLevel level, std::string_view text) { Logger().log(ToSpd(level), "{}", text); }
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

bool OpenFile(const std::string& path) {
    static std::shared_ptr<spdlog::sinks::sink> current;
    try {
        // The constructor throws when the file cannot be opened. That happens before the sink list
        // is touched, so a failed call leaves the earlier log file in use.
        auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
        file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        // One log file at a time: a second run in the same process moves to its own folder.
        auto& sinks = Logger().sinks();
        if (current) sinks.erase(std::remove(sinks.begin(), sinks.end(), current), sinks.end());
        current = file;
        sinks.push_back(file);
        return true;
    } catch (const spdlog::spdlog_ex& e) {
        Error(fmt::format("Cannot open log file {}: {}", path, e.what()));
        return false;
    }
}

void SetConsole(bool on) {
    // The console sink is always the first one.
    if (!Logger().sinks().empty()) Logger().sinks().front()->set_level(on ? spdlog::level::trace : spdlog::level::off);
}

}  // namespace Log

struct LogCapture::Sink : spdlog::sinks::base_sink<std::mutex> {
    std::vector<LogLine> lines;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The payload is only a view into the message being logged, so the text is copied to
        // outlast the call.
        lines.push_back({FromSpd(msg.level), std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { Logger().sinks().push_back(sink_); }

// The logger shares ownership of the sink, so without this removal it would go on collecting lines
// after the capture is gone.
LogCapture::~LogCapture() {
    auto& sinks = Logger().sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

const std::vector<LogLine>& LogCapture::Lines() const { return sink_->lines; }

int LogCapture::Count(LogLevel level, std::string_view text) const {
    return static_cast<int>(std::count_if(sink_->lines.begin(), sink_->lines.end(),
                                          [&](const LogLine& l) { return l.level == level && l.text == text; }));
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    return std::any_of(sink_->lines.begin(), sink_->lines.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(fragment) != std::string::npos;
    });
}

void LogCapture::Clear() { sink_->lines.clear(); }

}  // namespace engine
