#pragma once
// Where a notification that falls due is shown. The desktop shows it through libnotify;
// tests and headless runs record it.
#include "engine/services/notifications/Notification.h"

#include <string>
#include <vector>

namespace engine {

class NotificationBackend {
public:
    virtual ~NotificationBackend() = default;
    // False (and `error` says why) when it could not be shown.
    virtual bool Show(const ScheduledNotification& n, std::string* error) = 0;
};

// Keeps every notification it is asked to show, in order.
class RecordingNotificationBackend : public NotificationBackend {
public:
    bool Show(const ScheduledNotification& n, std::string* error) override;

    std::vector<ScheduledNotification> shown;
    bool failWith = false;  // tests: answer "not shown"
};

}  // namespace engine
