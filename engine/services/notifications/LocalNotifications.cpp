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
}  // namespace

NotificationBackend& LocalNotifications::Backend() { return *BackendSlot(); }

void LocalNotifications::SetBackend(std::unique_ptr<NotificationBackend> backend) {
    BackendSlot() = backend ? std::move(backend) : std::make_unique<RecordingNotificationBackend>();
}

void LocalNotifications::Open(const std::string& dataFolder, bool headless) {
    if (headless)
        SetBackend(std::make_unique<RecordingNotificationBackend>());
    else
        SetBackend(std::make_unique<LibnotifyBackend>("Wrong House", Assets::Path("icons")));
    Schedule().Open(Files::Join(dataFolder, "notifications.json"));
}

}  // namespace engine
