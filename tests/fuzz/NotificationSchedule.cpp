// The reminders' schedule file: read, then every due reminder handed to a backend that
// fails to show them (as a desktop without a notification service does).
#include "FuzzSupport.h"
#include "engine/services/notifications/NotificationBackend.h"
#include "engine/services/notifications/NotificationSchedule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string path = fuzz::Put("data/notifications.json", data, size);
    engine::NotificationSchedule schedule;
    schedule.Open(path);
    engine::RecordingNotificationBackend backend;
    backend.failWith = true;
    schedule.DeliverDue(backend);
    return 0;
}
