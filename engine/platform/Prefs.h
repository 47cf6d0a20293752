#pragma once
// Key-value preference store (int and string values) kept in one JSON file in the
// data folder. Changes are held in memory; PrefsSystem writes them at the end of a frame
// at most once a second, before a scene change and at quit, atomically and only when the
// bytes differ, so a component that sets a key every frame costs no disk write a frame.
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class PrefStore {
public:
    // Reads the file; a missing file is an empty store, an unreadable or invalid one
    // is an empty store with a warning (and is replaced at the next save).
    void Open(const std::string& path);
    const std::string& Path() const { return path_; }

    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    // A key that is missing or holds the other kind reads as the default.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    bool Dirty() const { return dirty_; }
    // Writes the file if anything changed since the last save. Returns false on a write
    // error (logged once until a save succeeds again).
    bool Save();

private:
    std::string path_;
    std::map<std::string, std::variant<int, std::string>> values_;
    bool dirty_ = false;
    bool saveFailing_ = false;
};

// The game's store, as the game's components see it.
class PlayerPrefs {
public:
    static PrefStore& Store();
    static void SetInt(const std::string& key, int value) { Store().SetInt(key, value); }
    static void SetString(const std::string& key, const std::string& value) { Store().SetString(key, value); }
    static int GetInt(const std::string& key, int defaultValue = 0) { return Store().GetInt(key, defaultValue); }
    static std::string GetString(const std::string& key, const std::string& defaultValue = "") {
        return Store().GetString(key, defaultValue);
    }
    static bool HasKey(const std::string& key) { return Store().HasKey(key); }
    static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool Save() { return Store().Save(); }
};

}  // namespace engine
