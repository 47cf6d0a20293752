/*
 * Keeps pending reminders in a list sorted by due moment and mirrors it to a JSON file. Open loads
 * the file; the methods that change the list afterwards call Save, which writes out the whole
 * list. Sorting after an addition matters because DeliverDue looks only at the front. The next
 * number is saved beside the list, so numbering carries on after a restart.
 */
#include "engine/services/notifications/NotificationSchedule.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonRead.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

Json ToJson(const ScheduledNotification& s) {
    const Color& c = s.notification.smallIconColor;
    // FromJson requires every key written here, so the two must change together; a newly required
    // key would make it skip the entries of existing files.
    return Json{{"id", s.id},
                        {"dueUtcTicks", s.dueUtcTicks},
                        {"title", s.notification.title},
                        {"text", s.notification.text},
                        {"smallIcon", s.notification.smallIcon},
                        {"largeIcon", s.notification.largeIcon},
                        {"smallIconColor", {c.r, c.g, c.b, c.a}}};
}

// The entry as a notification, or nullopt with the reason kept in `at`.
std::optional<ScheduledNotification> FromJson(const Json& j, ReadPlace& at) {
    if (!j.is_object()) {
        at.Fail("expected an object");
        return std::nullopt;
    }
    ScheduledNotification s;
    Notification& n = s.notification;
    ReadRequired(j, "id", s.id, at, Within(1, std::numeric_limits<int>::max()));
    ReadRequired(j, "dueUtcTicks", s.dueUtcTicks, at);
    ReadRequired(j, "title", n.title, at);
    ReadRequired(j, "text", n.text, at);
    ReadRequired(j, "smallIcon", n.smallIcon, at);
    ReadRequired(j, "largeIcon", n.largeIcon, at);
    auto colour = j.find("smallIconColor");
    FieldScope field(at, "smallIconColor");
    if (colour == j.end() || !colour->is_array() || colour->size() != 4) {
        at.Fail("expected [r, g, b, a]");
    } else {
        float parts[4] = {};
        for (std::size_t i = 0; i < 4; ++i) {
            FieldScope part(at, i);
            ReadValue((*colour)[i], parts[i], at);
        }
        n.smallIconColor = Color{parts[0], parts[1], parts[2], parts[3]};
    }
    // The reads above note problems in `at` instead of returning, so this one check rejects the
    // entry if any of them failed.
    if (at.errors > 0) return std::nullopt;
    return s;
}

}  // namespace

void NotificationSchedule::Open(const std::string& path) {
    path_ = path;
    // Reset before the early returns, so that opening a missing or broken file does not keep
    // reminders from an earlier one.
    pending_.clear();
    nextId_ = 1;
    saveFailing_ = false;
    if (!Files::Exists(path)) return;

    std::string error;
    const auto bytes = Files::ReadAll(path, &error);
    if (!bytes) {
        Log::Warning("Notification schedule {} cannot be read, starting empty: {}", path, error);
        return;
    }
    // Problems are told in the one warning about the file or the entry, so `at` keeps quiet.
    ReadPlace at;
    at.log = false;
    const std::optional<Json> json = ParseJson(*bytes, at);
    const Json* pending = json ? ListMember(*json, "pending", at) : nullptr;
    if (!pending) {
        // Supplies a general reason only when neither the parsing nor the lookup has given one.
        if (at.firstProblem.empty()) at.Fail("expected {\"nextId\": n, \"pending\": [...]}");
        Log::Warning("Notification schedule {} is not valid, starting empty ({})", path, at.firstProblem);
        return;
    }
    ReadMember(*json, "nextId", nextId_, at, Within(1, std::numeric_limits<int>::max() - 1));
    for (std::size_t i = 0; i < pending->size(); ++i) {
        // A fresh place for each entry, so errors counted for a bad one do not reject those after
        // it.
        ReadPlace entry;
        entry.log = false;
        entry.field = "pending[" + std::to_string(i) + "]";
        auto s = FromJson((*pending)[i], entry);
        if (!s) {
            Log::Warning("Notification schedule {}: skipping an entry that is not a notification ({})", path,
                         entry.firstProblem);
            continue;
        }
        // The top number is followed by 1, as in Schedule.
        if (s->id < std::numeric_limits<int>::max()) nextId_ = std::max(nextId_, s->id + 1);
        pending_.push_back(std::move(*s));
    }
    // The order in the file is not relied on.
    Sort();
}

void NotificationSchedule::CancelAll() {
    pending_.clear();
    Save();
}

int NotificationSchedule::Schedule(const Notification& notification, double delaySeconds) {
    // NaN, either infinity and negative delays all become 0, that is, due now.
    if (!std::isfinite(delaySeconds) || delaySeconds < 0) delaySeconds = 0;
    // Years ahead at most; keeps the tick sum far from overflowing.
    delaySeconds = std::min(delaySeconds, 100.0 * 365 * 86400);
    ScheduledNotification s;
    // Kept apart because `s` is moved into the list before the return.
    const int id = nextId_;
    s.id = id;
    // A plain increment at the largest int would overflow, so the numbering starts again at 1.
    nextId_ = nextId_ < std::numeric_limits<int>::max() ? nextId_ + 1 : 1;
    s.notification = notification;
    s.dueUtcTicks = Clock::UtcNowTicks() + static_cast<std::int64_t>(std::llround(delaySeconds * TicksPerSecond));
    pending_.push_back(std::move(s));
    Sort();
    Save();
    return id;
}

bool NotificationSchedule::Remove(int id) {
    // When no entry has this number, the file is left alone.
    if (std::erase_if(pending_, [&](const ScheduledNotification& s) { return s.id == id; }) == 0) return false;
    Save();
    return true;
}

int NotificationSchedule::DeliverDue(NotificationBackend& backend) {
    const std::int64_t now = Clock::UtcNowTicks();
    std::vector<ScheduledNotification> due;
    // The list is sorted, so the first future entry ends the scan. With moments 5, 8 and 12 and
    // now at 8, the first two are taken and 12 stays.
    while (!pending_.empty() && pending_.front().dueUtcTicks <= now) {
        due.push_back(std::move(pending_.front()));
        pending_.erase(pending_.begin());
    }
    if (due.empty()) return 0;
    // Out of the file first: a crash while showing must not show it again next time.
    Save();
    int shown = 0;
    for (const auto& s : due) {
        std::string error;
        if (backend.Show(s, &error)) {
            ++shown;
            Log::Info("Notification \"{}\" shown", s.notification.title);
        } else {
            Log::Warning("Notification \"{}\" not shown: {}", s.notification.title, error);
        }
    }
    return shown;
}

void NotificationSchedule::Sort() {
    std::stable_sort(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) {
        // Equal moments go by number, which gives the same order after a reload.
        return a.dueUtcTicks != b.dueUtcTicks ? a.dueUtcTicks < b.dueUtcTicks : a.id < b.id;
    });
}

void NotificationSchedule::Save() {
    if (path_.empty()) return;
    Json list = Json::array();
    for (const auto& s : pending_) list.push_back(ToJson(s));
    const Json json{{"nextId", nextId_}, {"pending", std::move(list)}};
    // Invalid UTF-8 in a title or text is replaced; the strict handler, the default, would throw
    // here.
    const std::string bytes = json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    std::string error;
    if (!Files::WriteIfChanged(path_, bytes, &error)) {
        // Logged only for the first of a run of failures; a successful save clears the flag, so a
        // later failure is reported again.
        if (!saveFailing_) Log::Error("Cannot save the notification schedule: {}", error);
        saveFailing_ = true;
        return;
    }
    saveFailing_ = false;
}

}  // namespace engine
