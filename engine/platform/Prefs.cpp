/*
 * Keeps int and string preferences in a sorted map and converts them to and from one JSON object
 * on disk. Open replaces the map with the file's contents, setters and deletions change memory and
 * mark it dirty, and Save writes the whole map and clears the mark. Because only real changes set
 * the mark, calling Save on an unchanged store returns at once.
 */
#include "engine/platform/Prefs.h"

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace engine {

namespace {

// The unsigned test comes first because is_number_integer is also true for unsigned values.
// 3000000000 exceeds the int maximum of 2147483647 and gives nullopt instead of wrapping;
// fractions and booleans give nullopt too.
std::optional<int> AsInt(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(v);
    } else if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return static_cast<int>(v);
    }
    return std::nullopt;
}

// Stores the value; false when the key already held exactly it, so setting a key every
// frame leaves the store clean.
template <class T>
bool Assign(std::map<std::string, std::variant<int, std::string>>& values, const std::string& key, const T& value) {
    const auto found = values.find(key);
    if (found == values.end()) {
        values.emplace(key, value);
        return true;
    }
    // get_if yields null when the key holds the other kind, so replacing the int 5 with the string
    // "5" counts as a change.
    if (const T* old = std::get_if<T>(&found->second); old && *old == value) return false;
    found->second = value;
    return true;
}

}  // namespace

void PrefStore::Open(const std::string& path) {
    path_ = path;
    // Changes not yet saved are dropped here, also when the same path is opened again.
    values_.clear();
    dirty_ = false;
    if (!Files::Exists(path)) return;

    std::string error;
    const auto bytes = Files::ReadAll(path, &error);
    if (!bytes) {
        Log::Warning("Preferences {} cannot be read, starting empty: {}", path, error);
        // Marked dirty with nothing set, since Save would otherwise return early and leave the bad
        // file in place.
        dirty_ = true;
        return;
    }
    // With exceptions switched off by the last argument, a syntax error comes back as a discarded
    // value.
    const auto json = nlohmann::json::parse(*bytes, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Log::Warning("Preferences {} are not a JSON object, starting empty", path);
        dirty_ = true;
        return;
    }
    // Skipping an entry does not mark the store dirty, so it stays in the file until another
    // change makes Save rewrite the file without it.
    for (const auto& [key, value] : json.items()) {
        if (value.is_string()) {
            values_[key] = value.get<std::string>();
        } else if (const auto number = AsInt(value)) {
            values_[key] = *number;
        } else {
            Log::Warning("Preferences {}: skipping \"{}\", which is neither an int nor a string", path, key);
        }
    }
}

void PrefStore::SetInt(const std::string& key, int value) {
    if (Assign(values_, key, value)) dirty_ = true;
}

void PrefStore::SetString(const std::string& key, const std::string& value) {
    if (Assign(values_, key, value)) dirty_ = true;
}

int PrefStore::GetInt(const std::string& key, int defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    const int* value = std::get_if<int>(&found->second);
    return value ? *value : defaultValue;
}

std::string PrefStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    const auto* value = std::get_if<std::string>(&found->second);
    return value ? *value : defaultValue;
}

// True for either kind, so GetInt can still return its default for a key that exists.
bool PrefStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void PrefStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) != 0) dirty_ = true;
}

void PrefStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

bool PrefStore::Save() {
    // A store that was never opened (tests, tools) lives in memory only.
    if (!dirty_ || path_.empty()) return true;
    nlohmann::json json = nlohmann::json::object();
    for (const auto& entry : values_) std::visit([&](const auto& v) { json[entry.first] = v; }, entry.second);
    // Invalid UTF-8 in a string would make dump() throw; it is written as U+FFFD instead.
    const std::string bytes = json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string error;
    if (!Files::WriteIfChanged(path_, bytes, &error)) {
        // Saved every frame while dirty: say it once, not sixty times a second.
        if (!saveFailing_) Log::Error("Cannot save preferences: {}", error);
        saveFailing_ = true;
        return false;
    }
    // Reached only after a successful write. A failure leaves dirty_ set, so the next Save tries
    // again.
    saveFailing_ = false;
    dirty_ = false;
    return true;
}

PrefStore& PlayerPrefs::Store() {
    static PrefStore store;
    return store;
}

}  // namespace engine
