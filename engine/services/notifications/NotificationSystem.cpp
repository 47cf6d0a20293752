/*
 * Adds up frame time and calls DeliverDue once the interval is reached, restarting from zero
 * without carrying the remainder.
 */
#include "engine/services/notifications/NotificationSystem.h"

#include "engine/services/notifications/LocalNotifications.h"

namespace engine {

void NotificationSystem::BeginFrame(float unscaledDt) {
    sinceCheck_ += unscaledDt;
    if (checkedOnce_ && sinceCheck_ < interval_) return;
    checkedOnce_ = true;
    sinceCheck_ = 0;
    LocalNotifications::DeliverDue();
}

}  // namespace engine
