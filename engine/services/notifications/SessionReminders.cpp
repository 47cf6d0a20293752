/*
 * Hands reminders to the user's systemd session as timers, so they can fire without the game.
 * Connect asks for the manager's state and returns an object only if it can run timers. Schedule
 * then uses systemd-run to create a timer unit that calls the desktop's notification service
 * through gdbus when due. CancelAll finds those timers by their shared name prefix.
 */
#include "engine/services/notifications/SessionReminders.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

#include <fmt/format.h>

#include <ctime>

namespace engine {

namespace {

// UnitName and CancelCommand both build on this prefix; after a change, CancelAll would no longer
// reach timers set under the old one.
constexpr const char* kUnitPrefix = "wronghouse-reminder-";
constexpr int kAnswerMs = 1000;   // a session manager that is there answers at once
constexpr int kCommandMs = 3000;

// The states of a session manager that runs timers; "offline" and the rest mean none.
bool Running(const std::string& state) {
    // Only the first line counts, and it must match exactly: "degraded\n" is compared as
    // "degraded".
    const std::string s = state.substr(0, state.find_first_of("\r\n"));
    return s == "running" || s == "degraded" || s == "starting" || s == "initializing";
}

// A GVariant text string for gdbus: every character as it is, inside double quotes.
std::string VariantString(const std::string& text) {
    // The text say "hi" comes out as "say \"hi\"", outer quotes included.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The service manager expands "$NAME" in a command's arguments; "$$" stands for "$".
std::string Literal(const std::string& text) {
    // For example, "Win $5" becomes "Win $$5".
    std::string out;
    for (char c : text) out += c == '$' ? std::string("$$") : std::string(1, c);
    return out;
}

// systemd's calendar form of a UTC moment, to the second.
std::string CalendarUtc(std::int64_t utcTicks) {
    // Whole seconds since the Unix epoch; the integer division drops any fraction.
    const std::time_t seconds = static_cast<std::time_t>((utcTicks - UnixEpochTicks) / TicksPerSecond);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    // A tm counts years from 1900 and months from 0, so 125 and 0 print as 2025-01.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} UTC", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace

SessionReminders::SessionReminders(std::shared_ptr<CommandRunner> runner, std::string iconFolder)
    : runner_(std::move(runner)), iconFolder_(std::move(iconFolder)) {}

std::unique_ptr<SessionReminders> SessionReminders::Connect(std::shared_ptr<CommandRunner> runner,
                                                            std::string iconFolder) {
    if (!runner) return nullptr;
    const CommandResult state = runner->Run({"systemctl", "--user", "is-system-running"}, kAnswerMs);
    // Judged by the printed state, not the exit code, because systemctl exits non-zero for
    // "degraded" too.
    if (!Running(state.output)) {
        Log::Info("No user session manager answers: reminders are shown by the game while it runs");
        return nullptr;
    }
    return std::unique_ptr<SessionReminders>(new SessionReminders(std::move(runner), std::move(iconFolder)));
}

std::string SessionReminders::UnitName(int id) { return kUnitPrefix + std::to_string(id); }

std::vector<std::string> SessionReminders::ScheduleCommand(const ScheduledNotification& n) const {
    const std::string icon = Files::Join(iconFolder_, n.notification.largeIcon + ".png");
    const bool hasIcon = !n.notification.largeIcon.empty() && Files::Exists(icon);
    // Texts are quoted for gdbus first and have their dollars doubled second, since the service
    // manager undoes its layer before gdbus parses the result. The "--" ends systemd-run's own
    // options, and the values after the method name must stay in the order Notify takes them.
    return {"systemd-run",
            "--user",
            "--quiet",
            "--collect",
            "--unit=" + UnitName(n.id),
            "--on-calendar=" + CalendarUtc(n.dueUtcTicks),
            "--timer-property=AccuracySec=1s",
            "--",
            "gdbus",
            "call",
            "--session",
            "--dest=org.freedesktop.Notifications",
            "--object-path=/org/freedesktop/Notifications",
            "--method=org.freedesktop.Notifications.Notify",
            Literal(VariantString("Wrong House")),
            "uint32 0",
            Literal(VariantString(hasIcon ? icon : std::string())),
            Literal(VariantString(n.notification.title)),
            Literal(VariantString(n.notification.text)),
            "@as []",
            "@a{sv} {}",
            "int32 -1"};
}

std::vector<std::string> SessionReminders::CancelCommand() {
    // No shell is involved: systemctl itself matches the pattern against unit names.
    return {"systemctl", "--user", "stop", std::string(kUnitPrefix) + "*.timer"};
}

bool SessionReminders::Schedule(const ScheduledNotification& n) {
    const CommandResult r = runner_->Run(ScheduleCommand(n), kCommandMs);
    // A failed start or a timeout gives -1 and also lands here; on false, LocalNotifications::Send
    // keeps the reminder in the game's schedule.
    if (r.exitCode != 0) {
        Log::Warning("Reminder \"{}\" not handed to the session manager; the game shows it", n.notification.title);
        return false;
    }
    return true;
}

void SessionReminders::CancelAll() {
    // Nothing to stop is no failure either.
    runner_->Run(CancelCommand(), kCommandMs);
}

}  // namespace engine
