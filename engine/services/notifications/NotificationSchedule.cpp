#include "engine/services/notifications/NotificationSchedule.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

using nlohmann::ordered_json;

ordered_json ToJson(const ScheduledNotification& s) {
    const Color& c = s.notification.smallIconColor;
    return ordered_json{{"id", s.id},
                        {"dueUtcTicks", s.dueUtcTicks},
                        {"title", s.notification.title},
                        {"text", s.notification.text},
                        {"smallIcon", s.notification.smallIcon},
                        {"largeIcon", s.notification.largeIcon},
                        {"smallIconColor", {c.r, c.g, c.b, c.a}}};
}

bool IsString(const ordered_json& j, const char* key) { return j.contains(key) && j[key].is_string(); }

std::optional<ScheduledNotification> FromJson(const ordered_json& j) {
    if (!j.is_object() || !j.contains("id") || !j["id"].is_number_integer() || !j.contains("dueUtcTicks") ||
        !j["dueUtcTicks"].is_number_integer() || !IsString(j, "title") || !IsString(j, "text") ||
        !IsString(j, "smallIcon") || !IsString(j, "largeIcon"))
        return std::nullopt;
    const auto& colour = j.contains("smallIconColor") ? j["smallIconColor"] : ordered_json();
    if (!colour.is_array() || colour.size() != 4) return std::nullopt;
    for (const auto& part : colour)
        if (!part.is_number()) return std::nullopt;
    const auto id = j["id"].get<std::int64_t>();
    if (id < 1 || id > std::numeric_limits<int>::max()) return std::nullopt;
    ScheduledNotification s;
    s.id = static_cast<int>(id);
    s.dueUtcTicks = j["dueUtcTicks"].get<std::int64_t>();
    s.notification.title = j["title"].get<std::string>();
    s.notification.text = j["text"].get<std::string>();
    s.notification.smallIcon = j["smallIcon"].get<std::string>();
    s.notification.largeIcon = j["largeIcon"].get<std::string>();
    s.notification.smallIconColor = Color{colour[0].get<float>(), colour[1].get<float>(), colour[2].get<float>(),
                                          colour[3].get<float>()};
    return s;
}

}  // namespace

void NotificationSchedule::Open(const std::string& path) {
    path_ = path;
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
    const auto json = ordered_json::parse(*bytes, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("pending") || !json["pending"].is_array()) {
        Log::Warning("Notification schedule {} is not valid, starting empty", path);
        return;
    }
    if (json.contains("nextId") && json["nextId"].is_number_integer()) {
        const auto next = json["nextId"].get<std::int64_t>();
        if (next >= 1 && next < std::numeric_limits<int>::max()) nextId_ = static_cast<int>(next);
    }
    for (const auto& entry : json["pending"]) {
        auto s = FromJson(entry);
        if (!s) {
            Log::Warning("Notification schedule {}: skipping an entry that is not a notification", path);
            continue;
        }
        // The top number is followed by 1, as in Schedule.
        if (s->id < std::numeric_limits<int>::max()) nextId_ = std::max(nextId_, s->id + 1);
        pending_.push_back(std::move(*s));
    }
    Sort();
}

void NotificationSchedule::CancelAll() {
    pending_.clear();
    Save();
}

int NotificationSchedule::Schedule(const Notification& notification, double delaySeconds) {
    if (!std::isfinite(delaySeconds) || delaySeconds < 0) delaySeconds = 0;
    // Years ahead at most; keeps the tick sum far from overflowing.
    delaySeconds = std::min(delaySeconds, 100.0 * 365 * 86400);
    ScheduledNotification s;
    const int id = nextId_;
    s.id = id;
    nextId_ = nextId_ < std::numeric_limits<int>::max() ? nextId_ + 1 : 1;
    s.notification = notification;
    s.dueUtcTicks = Clock::UtcNowTicks() + static_cast<std::int64_t>(std::llround(delaySeconds * TicksPerSecond));
    pending_.push_back(std::move(s));
    Sort();
    Save();
    return id;
}

bool NotificationSchedule::Remove(int id) {
    if (std::erase_if(pending_, [&](const ScheduledNotification& s) { return s.id == id; }) == 0) return false;
    Save();
    return true;
}

int NotificationSchedule::DeliverDue(NotificationBackend& backend) {
    const std::int64_t now = Clock::UtcNowTicks();
    std::vector<ScheduledNotification> due;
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
        return a.dueUtcTicks != b.dueUtcTicks ? a.dueUtcTicks < b.dueUtcTicks : a.id < b.id;
    });
}

void NotificationSchedule::Save() {
    if (path_.empty()) return;
    ordered_json list = ordered_json::array();
    for (const auto& s : pending_) list.push_back(ToJson(s));
    const ordered_json json{{"nextId", nextId_}, {"pending", std::move(list)}};
    const std::string bytes = json.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
    std::string error;
    if (!Files::WriteIfChanged(path_, bytes, &error)) {
        if (!saveFailing_) Log::Error("Cannot save the notification schedule: {}", error);
        saveFailing_ = true;
        return;
    }
    saveFailing_ = false;
}

}  // namespace engine
