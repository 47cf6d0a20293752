#pragma once
// Reminders that reach a player who closed the game: each one becomes a systemd user timer
// ("wronghouse-reminder-N", N its number in the schedule) that, when it elapses, asks the
// desktop's notification service (org.freedesktop.Notifications, through gdbus) to show it.
// Only where the user's session manager answers; elsewhere (CI, containers) the game shows
// its reminders itself, while it runs or at the next start.
//
// The timers are transient units: the session manager keeps them while the user's session
// lasts, so a reminder handed over is lost if the machine restarts before it is due.
#include "engine/services/notifications/CommandRunner.h"
#include "engine/services/notifications/Notification.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class SessionReminders {
public:
    // Null when no user session manager answers within a second.
    static std::unique_ptr<SessionReminders> Connect(std::shared_ptr<CommandRunner> runner, std::string iconFolder);

    static std::string UnitName(int id);
    // What Schedule and CancelAll run.
    std::vector<std::string> ScheduleCommand(const ScheduledNotification& n) const;
    static std::vector<std::string> CancelCommand();

    // False when the timer could not be made; the caller keeps the reminder then.
    bool Schedule(const ScheduledNotification& n);
    // Stops every reminder timer of ours that has not elapsed.
    void CancelAll();

private:
    SessionReminders(std::shared_ptr<CommandRunner> runner, std::string iconFolder);
    std::shared_ptr<CommandRunner> runner_;
    std::string iconFolder_;
};

}  // namespace engine
