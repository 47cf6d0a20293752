#pragma once
// A local notification: what it says and how it looks, and a scheduled one with its
// number and the UTC moment it falls due.
#include "engine/math/Math.h"

#include <cstdint>
#include <string>

namespace engine {

struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;  // icon names; the desktop looks for assets/icons/NAME.png
    std::string largeIcon;
    Color smallIconColor = Color::White();

    bool operator==(const Notification&) const = default;
};

struct ScheduledNotification {
    int id = 0;
    Notification notification;
    std::int64_t dueUtcTicks = 0;  // engine::Clock ticks

    bool operator==(const ScheduledNotification&) const = default;
};

}  // namespace engine
