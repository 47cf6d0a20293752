#pragma once
// The game's local notifications, as components and systems see them: one schedule per
// process and the backend that shows what falls due.
#include "engine/services/notifications/NotificationSchedule.h"
#include "engine/services/notifications/SessionReminders.h"

#include <memory>
#include <string>

namespace engine {

class LocalNotifications {
public:
    static NotificationSchedule& Schedule();
    // Records by default; the runner installs libnotify for a desktop run.
    static NotificationBackend& Backend();
    static void SetBackend(std::unique_ptr<NotificationBackend> backend);
    // The user's session manager, when reminders go to it (null: the game shows them).
    static SessionReminders* Session();
    static void SetSession(std::unique_ptr<SessionReminders> session);
    // Start-up: the schedule file in the data folder, and unless the run is headless
    // libnotify as the backend and the user's session manager when it answers (`runner`
    // starts its commands; real processes by default). A headless run records what it
    // would show and logs it, and never talks to the desktop.
    static void Open(const std::string& dataFolder, bool headless, std::shared_ptr<CommandRunner> runner = nullptr);

    // Cancels the reminders of both kinds.
    static void CancelAll();
    // Numbers and schedules a reminder; one the session manager takes leaves the game's
    // schedule (it is shown once, by the desktop, even with the game closed).
    static int Send(const Notification& notification, double delaySeconds);
    static int DeliverDue() { return Schedule().DeliverDue(Backend()); }
};

}  // namespace engine
