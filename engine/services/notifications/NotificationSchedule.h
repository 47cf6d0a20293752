#pragma once
// The pending local notifications of the game, kept in one JSON file in the data
// folder so that a reminder scheduled days ahead survives the game being closed.
//
// Every change is written at once, atomically. A reminder that falls due leaves the
// schedule (and the file) before it is shown, so it is shown at most once, whether it
// fell due while the game was running or while it was closed.
#include "engine/services/notifications/NotificationBackend.h"

#include <string>
#include <vector>

namespace engine {

class NotificationSchedule {
public:
    // Reads the file; a missing file is an empty schedule, an unreadable or invalid one
    // is an empty schedule with a warning. Entries that do not hold a notification are
    // skipped with a warning. A schedule that was never opened lives in memory only.
    void Open(const std::string& path);
    const std::string& Path() const { return path_; }

    // Drops every pending notification.
    void CancelAll();
    // Schedules a notification `delaySeconds` from now (engine::Clock) and returns its
    // number (1, 2, ... for the life of the data folder).
    int Schedule(const Notification& notification, double delaySeconds);
    // Drops one pending notification (handed to the desktop's own scheduler). False when
    // there is none of that number.
    bool Remove(int id);
    // Pending notifications, in the order they fall due.
    const std::vector<ScheduledNotification>& Pending() const { return pending_; }

    // Shows, through `backend`, every pending notification whose moment has come, in the
    // order they fell due. One that cannot be shown (no notification service) is logged
    // and dropped. Returns how many were shown.
    int DeliverDue(NotificationBackend& backend);

private:
    void Sort();
    void Save();

    std::string path_;
    std::vector<ScheduledNotification> pending_;
    int nextId_ = 1;
    bool saveFailing_ = false;
};

}  // namespace engine
