/*
 * On the first start without the saved Notified flag, replaces all pending local notifications
 * with a fixed series of reminders, then saves the flag so that later starts leave them alone.
 */
#include "game/frontend/MyNotification.h"

#include "engine/services/notifications/LocalNotifications.h"
#include "game/core/SaveLoad.h"

namespace {

struct Reminder {
    double delaySeconds;
    const char* title;
    const char* text;
};

constexpr const char* kCallTitle = "Hagwen's Call";
constexpr const char* kCallText = "Escape from the hagwen's house. Click Here to Play";

// Each delay is the full time from scheduling, not the gap after the previous reminder.
constexpr Reminder kReminders[] = {
    {21600, "Thanks for Downloading", "Keep supporting us. Click Here to Play"},  // 6 hours
    {86400, kCallTitle, kCallText},                                              // 1 day
    {259200, kCallTitle, kCallText},                                             // 3 days
    {432000, kCallTitle, kCallText},                                             // 5 days
    {604800, kCallTitle, kCallText},                                             // 7 days
    {777600, kCallTitle, kCallText},                                             // 9 days
};

}  // namespace

void MyNotification::Start() {
    // Resets the shared record before loading, so progress held only in memory is dropped here.
    SaveData::Instance = SaveData();
    SaveLoad::LoadProgress();
    if (SaveData::Instance.Notified) return;

    // Must precede the loop, or it would cancel the new reminders too. It also prevents duplicates
    // if an earlier run scheduled them but its flag was not saved.
    engine::LocalNotifications::CancelAll();
    for (const Reminder& r : kReminders) {
        engine::Notification n;
        n.title = r.title;
        n.text = r.text;
        n.smallIcon = "bell";
        n.largeIcon = "app_icon";
        n.smallIconColor = engine::Color{0, 0.6f, 1, 1};
        engine::LocalNotifications::Send(n, r.delaySeconds);
    }
    SaveData::Instance.Notified = true;
    SaveLoad::SaveProgress();
}
