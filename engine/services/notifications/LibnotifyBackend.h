#pragma once
// Shows notifications on the Linux desktop through libnotify (the session bus's
// org.freedesktop.Notifications service). Without a bus or a service, Show answers
// "not shown" quickly; it never blocks the frame for long.
#include "engine/services/notifications/NotificationBackend.h"

#include <string>

namespace engine {

class LibnotifyBackend : public NotificationBackend {
public:
    // `appName` names the sender on the desktop; icons are looked up as
    // iconFolder/NAME.png and left out when missing.
    LibnotifyBackend(std::string appName, std::string iconFolder);
    ~LibnotifyBackend() override;
    LibnotifyBackend(const LibnotifyBackend&) = delete;
    LibnotifyBackend& operator=(const LibnotifyBackend&) = delete;

    bool Show(const ScheduledNotification& n, std::string* error) override;

private:
    std::string appName_;
    std::string iconFolder_;
    bool initialised_ = false;
};

}  // namespace engine
