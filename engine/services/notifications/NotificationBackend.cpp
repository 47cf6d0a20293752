/*
 * Appends each notification to `shown` and answers true, or stores nothing and fails while
 * `failWith` is set.
 */
#include "engine/services/notifications/NotificationBackend.h"

namespace engine {

bool RecordingNotificationBackend::Show(const ScheduledNotification& n, std::string* error) {
    if (failWith) {
        if (error) *error = "the recording backend was told to refuse";
        return false;
    }
    shown.push_back(n);
    return true;
}

}  // namespace engine
