#include "game/core/SaveLoad.h"

#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Hash.h"
#include "engine/platform/Log.h"
#include "engine/scene/Reflect.h"

SaveData SaveData::Instance;

namespace {

using engine::Json;

Json ToJson(const SaveData& record) {
    engine::WriteContext w;
    return engine::Codec<SaveData>::Write(record, w);
}

// Overwrites the members present in the text; unknown members are ignored. False, with
// the reason, when the text is not a JSON object or a known member holds a value of the
// wrong kind (a whole number written as 3.0 is the integer 3).
bool ReadInto(SaveData& record, const std::string& text, std::string& reason) {
    engine::ReadContext at;
    at.log = false;  // the one line about the rejected file (which names it) says why
    std::optional<Json> j = engine::ParseJson(text, at);
    if (j && !j->is_object()) at.Fail("not a JSON object");
    for (const engine::FieldInfo& m : engine::Codec<SaveData>::Members()) {
        if (!j || !j->is_object()) break;
        auto it = j->find(m.name);
        if (it == j->end()) continue;
        engine::FieldScope scope(at, m.name);
        m.read(&record, *it, at);
    }
    reason = at.firstProblem;
    return at.errors == 0;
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
