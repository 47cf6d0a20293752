#pragma once
// The game's local notifications, as components and systems see them: one schedule per
// process and the backend that shows what falls due.
#include "engine/services/notifications/NotificationSchedule.h"

#include <memory>
#include <string>

namespace engine {

class LocalNotifications {
public:
    static NotificationSchedule& Schedule();
    // Records by default; the runner installs libnotify for a desktop run.
    static NotificationBackend& Backend();
    static void SetBackend(std::unique_ptr<NotificationBackend> backend);
    // Start-up: the schedule file in the data folder, and libnotify as the backend unless
    // the run is headless (a headless run records what it would show and logs it, and
    // never talks to the desktop).
    static void Open(const std::string& dataFolder, bool headless);

    static void CancelAll() { Schedule().CancelAll(); }
    static int Send(const Notification& notification, double delaySeconds) {
        return Schedule().Schedule(notification, delaySeconds);
    }
    static int DeliverDue() { return Schedule().DeliverDue(Backend()); }
};

}  // namespace engine
