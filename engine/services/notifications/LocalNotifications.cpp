/*
 * Holds the process-wide schedule, backend and optional session manager link, each a static built
 * on first use, and routes reminders between them. Send numbers and stores a reminder in the
 * schedule first; if the session takes it, the stored entry is removed, otherwise DeliverDue shows
 * it later.
 */
#include "engine/services/notifications/LocalNotifications.h"

#include "engine/platform/Files.h"
#include "engine/services/notifications/LibnotifyBackend.h"
#include "engine/scene/Assets.h"

namespace engine {

NotificationSchedule& LocalNotifications::Schedule() {
    static NotificationSchedule schedule;
    return schedule;
}

namespace {
std::unique_ptr<NotificationBackend>& BackendSlot() {
    static std::unique_ptr<NotificationBackend> backend = std::make_unique<RecordingNotificationBackend>();
    return backend;
}

std::unique_ptr<SessionReminders>& SessionSlot() {
    static std::unique_ptr<SessionReminders> session;
    return session;
}
}  // namespace

NotificationBackend& LocalNotifications::Backend() { return *BackendSlot(); }

void LocalNotifications::SetBackend(std::unique_ptr<NotificationBackend> backend) {
    // Null puts the recorder back, so Backend can dereference the slot without a check.
    BackendSlot() = backend ? std::move(backend) : std::make_unique<RecordingNotificationBackend>();
}

SessionReminders* LocalNotifications::Session() { return SessionSlot().get(); }

void LocalNotifications::SetSession(std::unique_ptr<SessionReminders> session) { SessionSlot() = std::move(session); }

void LocalNotifications::Open(const std::string& dataFolder, bool headless, std::shared_ptr<CommandRunner> runner) {
    if (headless) {
        SetBackend(std::make_unique<RecordingNotificationBackend>());
        SetSession(nullptr);
    } else {
        SetBackend(std::make_unique<LibnotifyBackend>("Wrong House", Assets::Path("icons")));
        // Connect may return null; the session then stays empty and Send leaves reminders in the
        // game's schedule.
        SetSession(SessionReminders::Connect(runner ? std::move(runner) : std::make_shared<ProcessRunner>(),
                                             Assets::Path("icons")));
    }
    Schedule().Open(Files::Join(dataFolder, "notifications.json"));
}

void LocalNotifications::CancelAll() {
    Schedule().CancelAll();
    if (SessionReminders* session = Session()) session->CancelAll();
}

int LocalNotifications::Send(const Notification& notification, double delaySeconds) {
    const int id = Schedule().Schedule(notification, delaySeconds);
    SessionReminders* session = Session();
    if (!session) return id;
    // Schedule returns only the number, so the stored entry with its due moment is looked up here.
    for (const ScheduledNotification& s : Schedule().Pending())
        if (s.id == id) {
            // Remove erases the element `s` refers to and invalidates the loop's iterators, so the
            // break must follow at once.
            if (session->Schedule(s)) Schedule().Remove(id);
            break;
        }
    return id;
}

}  // namespace engine
