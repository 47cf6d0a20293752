#include "game/core/SaveLoad.h"

#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Hash.h"
#include "engine/platform/Log.h"
#include "engine/scene/Reflect.h"

#include <nlohmann/json.hpp>

#include <climits>

SaveData SaveData::Instance;

namespace {

using Json = nlohmann::ordered_json;

// One table drives both directions, so the file order and the set of members can
// never drift apart.
struct Member {
    const char* name;
    enum Kind { Int, Float, String, Bool } kind;
    void* (*at)(SaveData&);
};

#define WH_MEMBER(field, kind) \
    Member { #field, Member::kind, [](SaveData& s) -> void* { return &s.field; } }

const Member kMembers[] = {
    WH_MEMBER(Level, Int),
    WH_MEMBER(Coins, Int),
    WH_MEMBER(HealthTimer, Float),
    WH_MEMBER(Modes, String),
    WH_MEMBER(ModeSelected, Bool),
    WH_MEMBER(ModeIndexValue, Int),
    WH_MEMBER(OldLockUnlock, Bool),
    WH_MEMBER(CardLockUnlock, Bool),
    WH_MEMBER(PasswordLockUnlock, Bool),
    WH_MEMBER(FuelEnter, Bool),
    WH_MEMBER(BatteryPlace, Bool),
    WH_MEMBER(CarEndTrue, Bool),
    WH_MEMBER(DoorTaskCheck, Bool),
    WH_MEMBER(CarTaskCheck, Bool),
    WH_MEMBER(HealthIncreaseAd, Float),
    WH_MEMBER(SoundCheck, Bool),
    WH_MEMBER(Notified, Bool),
    WH_MEMBER(hashOfSaveData, String),
};

#undef WH_MEMBER

Json ToJson(const SaveData& record) {
    auto& r = const_cast<SaveData&>(record);
    Json j = Json::object();
    for (const Member& m : kMembers) {
        void* p = m.at(r);
        switch (m.kind) {
            case Member::Int: j[m.name] = *static_cast<int*>(p); break;
            case Member::Float: j[m.name] = engine::FloatToJson(*static_cast<float*>(p)); break;
            case Member::String: j[m.name] = *static_cast<std::string*>(p); break;
            case Member::Bool: j[m.name] = *static_cast<bool*>(p); break;
        }
    }
    return j;
}

// Overwrites the members present in the text. False, with the reason, when the text is
// not a JSON object or a known member holds a value of the wrong kind.
bool ReadInto(SaveData& record, const std::string& text, std::string& reason) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        reason = "not valid JSON";
        return false;
    }
    if (!j.is_object()) {
        reason = "not a JSON object";
        return false;
    }
    for (const Member& m : kMembers) {
        auto it = j.find(m.name);
        if (it == j.end()) continue;
        const Json& v = *it;
        void* p = m.at(record);
        bool ok = false;
        switch (m.kind) {
            case Member::Int:
                if (v.is_number_integer() && v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX) {
                    *static_cast<int*>(p) = v.get<int>();
                    ok = true;
                }
                break;
            case Member::Float:
                if (v.is_number()) {
                    *static_cast<float*>(p) = v.get<float>();
                    ok = true;
                }
                break;
            case Member::String:
                if (v.is_string()) {
                    *static_cast<std::string*>(p) = v.get<std::string>();
                    ok = true;
                }
                break;
            case Member::Bool:
                if (v.is_boolean()) {
                    *static_cast<bool*>(p) = v.get<bool>();
                    ok = true;
                }
                break;
        }
        if (!ok) {
            reason = std::string("member \"") + m.name + "\" holds " + v.dump();
            return false;
        }
    }
    return true;
}

// What the last SaveProgress wrote, so that saving an unchanged record (which the game
// does every frame in some states) costs a comparison and one stat().
struct LastSave {
    std::string path;
    SaveData record;
    std::string text;
    bool valid = false;
};

LastSave& Last() {
    static LastSave last;
    return last;
}

std::string& Failure() {
    static std::string failure;
    return failure;
}

}  // namespace

std::string SaveLoad::ToJsonText(const SaveData& record) { return ToJson(record).dump(4); }

std::string SaveLoad::GetSavePath() {
    return engine::Files::Join(engine::Application::PersistentDataPath(), "SavedGame.json");
}

SaveData SaveLoad::SaveObjectCreator() {
    SaveData copy = SaveData::Instance;
    copy.ModeIndexValue = 0;
    copy.CarTaskCheck = SaveData::Instance.DoorTaskCheck;
    copy.hashOfSaveData.clear();
    return copy;
}

std::string SaveLoad::SaveObjectJSON() { return ToJsonText(SaveObjectCreator()); }

std::string SaveLoad::HashGenerator(const std::string& saveContent) {
    auto hash = engine::Sha256Hex(saveContent);
    // Without a hash the file would be reset at the next load; say why.
    if (!hash) engine::Log::Error("SHA-256 is not available from the crypto library");
    return hash.value_or("");
}

bool SaveLoad::SaveProgress() {
    const std::string path = GetSavePath();
    SaveData& live = SaveData::Instance;
    LastSave& last = Last();

    SaveData unstamped = live;
    unstamped.hashOfSaveData = last.record.hashOfSaveData;
    if (last.valid && last.path == path && unstamped == last.record) {
        live.hashOfSaveData = last.record.hashOfSaveData;
    } else {
        live.hashOfSaveData = HashGenerator(SaveObjectJSON());
        last.valid = false;
        last.path = path;
        last.record = live;
        last.text = ToJsonText(live);
    }

    std::string error;
    if (!engine::Files::WriteIfChanged(path, last.text, &error)) {
        engine::Log::Error("Could not write the save file: {}", error);
        Failure() = error.empty() ? "the file could not be written" : error;
        return false;
    }
    last.valid = true;
    Failure().clear();
    return true;
}

const std::string& SaveLoad::LastFailure() { return Failure(); }

void SaveLoad::LoadProgress() {
    const std::string path = GetSavePath();
    if (!engine::Files::Exists(path)) {
        engine::Log::Info("New Game Creation Successful --> " + path);
        SaveProgress();
        return;
    }

    std::string reason;
    auto text = engine::Files::ReadAll(path, &reason);
    bool accepted = text && ReadInto(SaveData::Instance, *text, reason);
    if (accepted && HashGenerator(SaveObjectJSON()) != SaveData::Instance.hashOfSaveData) {
        accepted = false;
        reason = "the hash does not match";
    }
    if (accepted) return;

    engine::Log::Info("Save file " + path + " rejected: " + reason);
    SaveData::Instance = SaveData();
    DeleteProgress();
    SaveProgress();
    engine::Log::Warning("Save file modification detected, Resetting your progress !");
}

void SaveLoad::DeleteProgress() {
    std::string error;
    if (!engine::Files::Remove(GetSavePath(), &error)) engine::Log::Error("Could not delete the save file: {}", error);
    Last().valid = false;
}
