// The save file: creation, hash rule, tampering, damage, and write-through costs.
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "game/core/SaveLoad.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sys/stat.h>

using engine::LogCapture;
using engine::LogLevel;
using Json = nlohmann::ordered_json;

namespace {

// Takes the game's save file through its life in a temporary folder: create, save, reload, edit by
// hand, damage, delete. Progress sits in one global record, SaveData::Instance; SaveProgress
// stamps it with a hash and writes it as JSON, and LoadProgress fills the record from the file and
// checks the hash against it. A mismatch or a file that cannot be read as a record brings back the
// defaults and logs the warning below. The tests tell acceptance from reset by counting that
// warning and by looking for saved values that differ from the defaults.
const char* kResetWarning = "Save file modification detected, Resetting your progress !";

// The record is global, so every test begins by pointing the save path at its own folder and
// putting the record back to defaults; otherwise one test's progress would show up in the next.
class SaveLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(false);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // different save path.
        ASSERT_TRUE(engine::Application::SetPersistentDataPath(dir.Path()));
        SaveData::Instance = SaveData();
    }
    void TearDown() override { engine::Log::SetConsole(true); }

    std::string Path() const { return dir.File("SavedGame.json"); }
    // The file must exist by the time this is called. The ordered JSON type keeps members in file
    // order, which the layout check in the first test depends on.
    Json ReadFileJson() const { return Json::parse(*engine::Files::ReadAll(Path())); }
    // An ASSERT inside a helper leaves only the helper: the test is marked failed, but its body
    // carries on.
    void WriteFileJson(const Json& j) const { ASSERT_TRUE(engine::Files::WriteAtomic(Path(), j.dump(4))); }
    void WriteFileText(const std::string& text) const { ASSERT_TRUE(engine::Files::WriteAtomic(Path(), text)); }
    // A fresh process's view: a default record, then the file.
    void Reload() {
        SaveData::Instance = SaveData();
        SaveLoad::LoadProgress();
    }
    // A valid file holding the record with these changes applied.
    template <class F>
    void SaveWith(F change) {
        // Starting from defaults rather than from the current record keeps looped cases
        // independent: nothing a previous case changed or loaded is saved again.
        SaveData::Instance = SaveData();
        change(SaveData::Instance);
        ASSERT_TRUE(SaveLoad::SaveProgress());
    }
    // Gives the record as it should look after a save or load, with its hash filled in.
    // SaveObjectJSON takes no argument and reads the global record, so the given one is swapped in
    // for the hashing and the former one put back, leaving the caller's progress untouched.
    static SaveData Stamped(SaveData record) {
        SaveData keep = SaveData::Instance;
        SaveData::Instance = record;
        record.hashOfSaveData = SaveLoad::HashGenerator(SaveLoad::SaveObjectJSON());
        SaveData::Instance = keep;
        return record;
    }
    ino_t Inode() const {
        // Zeroed first, so a failed stat yields inode 0 rather than a random number.
        struct stat st {};
        stat(Path().c_str(), &st);
        return st.st_ino;
    }

    testing_support::TempDir dir;
    LogCapture log;
};

TEST_F(SaveLoadTest, FirstStartCreatesAValidDefaultFile) {
    SaveLoad::LoadProgress();
    EXPECT_EQ(log.Count(LogLevel::Info, "New Game Creation Successful --> " + Path()), 1);
    ASSERT_TRUE(engine::Files::Exists(Path()));
    // A fresh default record has no stamp, so the comparison is with a stamped one: creating the
    // file also puts the hash into the record in memory.
    EXPECT_EQ(SaveData::Instance, Stamped(SaveData()));

    Json file = ReadFileJson();
    std::vector<std::string> order;
    for (auto& [k, v] : file.items()) order.push_back(k);
    EXPECT_EQ(order, (std::vector<std::string>{"Level", "Coins", "HealthTimer", "Modes", "ModeSelected",
                                               "ModeIndexValue", "OldLockUnlock", "CardLockUnlock",
                                               "PasswordLockUnlock", "FuelEnter", "BatteryPlace", "CarEndTrue",
                                               "DoorTaskCheck", "CarTaskCheck", "HealthIncreaseAd", "SoundCheck",
                                               "Notified", "hashOfSaveData"}));
    // SHA-256 gives 32 bytes, written as two hex digits each.
    EXPECT_EQ(file["hashOfSaveData"].get<std::string>().size(), 64u);
    // Pretty-printed: one member per line.
    std::string text = *engine::Files::ReadAll(Path());
    // 18 members plus the two brace lines make 20 lines, so 19 line breaks and none after the
    // closing brace.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 19);

    log.Clear();
    Reload();
    // Accepting a good file is silent, at Info level too; the creation line belongs to the first
    // start alone.
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_EQ(SaveData::Instance, Stamped(SaveData()));
}

TEST_F(SaveLoadTest, ProgressSurvivesAReload) {
    SaveWith([](SaveData& s) {
        s.Level = 4;
        s.Modes = "Hard";
        s.ModeSelected = false;
        s.OldLockUnlock = true;
        s.HealthIncreaseAd = 0.01f;
        s.Notified = true;
    });
    // Widened to double, 0.01f is about 0.0099999998, which this comparison would refuse; the
    // writer has to put the float's short decimal form.
    EXPECT_DOUBLE_EQ(ReadFileJson()["HealthIncreaseAd"].get<double>(), 0.01);  // written as the float reads
    Reload();
    EXPECT_EQ(log.Count(LogLevel::Warning, kResetWarning), 0);
    EXPECT_EQ(SaveData::Instance.Level, 4);
    EXPECT_EQ(SaveData::Instance.Modes, "Hard");
    EXPECT_FALSE(SaveData::Instance.ModeSelected);
    EXPECT_TRUE(SaveData::Instance.OldLockUnlock);
    EXPECT_FLOAT_EQ(SaveData::Instance.HealthIncreaseAd, 0.01f);
    EXPECT_TRUE(SaveData::Instance.Notified);
}

TEST_F(SaveLoadTest, EditingACoveredMemberResetsEverything) {
    // Every value here has to differ from what SaveWith stores, or the hash would still match and
    // no reset would follow. ModeIndexValue and CarTaskCheck are left out because the hash does
    // not cover them.
    const std::vector<std::pair<const char*, Json>> edits = {
        {"Level", 7},           {"Coins", 999},           {"HealthTimer", 2.5},       {"Modes", "Hard"},
        {"ModeSelected", false}, {"OldLockUnlock", true}, {"CardLockUnlock", true},  {"PasswordLockUnlock", true},
        {"FuelEnter", true},    {"BatteryPlace", true},   {"CarEndTrue", false},     {"DoorTaskCheck", true},
        {"HealthIncreaseAd", 1.0}, {"SoundCheck", false}, {"Notified", true},
    };
    for (const auto& [member, value] : edits) {
        SCOPED_TRACE(member);
        SaveWith([](SaveData& s) { s.Level = 3; });
        Json file = ReadFileJson();
        file[member] = value;
        WriteFileJson(file);
        log.Clear();
        Reload();
        EXPECT_EQ(log.Count(LogLevel::Warning, kResetWarning), 1);
        EXPECT_EQ(SaveData::Instance, Stamped(SaveData()));
        // The file was rewritten with the defaults and is accepted from now on.
        log.Clear();
        Reload();
        EXPECT_EQ(log.Count(LogLevel::Warning, kResetWarning), 0);
        // Level was saved as 3, so 1 shows that the defaults reached the disk and not just the
        // record in memory.
        EXPECT_EQ(SaveData::Instance.Level, 1);
    }
}

// The stored hash is left as it was, yet the file is accepted and the edited values are loaded.
// The hash is made from a copy of the record in which these two members do not carry their real
// values.
TEST_F(SaveLoadTest, MembersOutsideTheHashCanBeEdited) {
    SaveWith([](SaveData& s) { s.Level = 2; });
    Json file = ReadFileJson();
    file["ModeIndexValue"] = 3;
    file["CarTaskCheck"] = true;
    WriteFileJson(file);
    Reload();
    EXPECT_EQ(log.Count(LogLevel::Warning, kResetWarning), 0);
    EXPECT_EQ(SaveData::Instance.Level, 2);
    EXPECT_EQ(SaveData::Instance.ModeIndexValue, 3);
    EXPECT_TRUE(SaveData::Instance.CarTaskCheck);
}

// The copy that gets hashed differs from the record on purpose in three members: with
// ModeIndexValue 2, CarTaskCheck false and a hash already set, it holds 0, true and an empty hash.
// Blanking the hash is what lets a stamped record be hashed again with the same result.
TEST_F(SaveLoadTest, CheckCopyFollowsTheHashRule) {
    SaveData::Instance.ModeIndexValue = 2;
    SaveData::Instance.DoorTaskCheck = true;
    SaveData::Instance.CarTaskCheck = false;
    SaveData::Instance.hashOfSaveData = "something";
    SaveData copy = SaveLoad::SaveObjectCreator();
    EXPECT_EQ(copy.ModeIndexValue, 0);
    EXPECT_TRUE(copy.CarTaskCheck);
    EXPECT_EQ(copy.hashOfSaveData, "");
    // The hash is taken over this exact text, so a change to indentation, member order or number
    // format changes the hash of every record, and saves made before it would be reset.
    EXPECT_EQ(SaveLoad::SaveObjectJSON(), SaveLoad::ToJsonText(copy));
    EXPECT_NE(SaveLoad::SaveObjectJSON().find("\"hashOfSaveData\": \"\""), std::string::npos);
}

// Known digests pin both the algorithm and the lower-case form. The case matters because the
// loader compares hashes as text: the same digits in upper case are refused in the next test.
TEST_F(SaveLoadTest, HashIsLowerCaseSha256) {
    EXPECT_EQ(SaveLoad::HashGenerator("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(SaveLoad::HashGenerator(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(SaveLoadTest, BadHashMembersAreTreatedAsEdits) {
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
    };
    const std::vector<Case> cases = {
        {"missing", [](Json& f) { f.erase("hashOfSaveData"); }},
        {"empty", [](Json& f) { f["hashOfSaveData"] = ""; }},
        {"upper case", [](Json& f) {
             std::string h = f["hashOfSaveData"].get<std::string>();
             // toupper is defined only for values an unsigned char can hold, hence the cast before
             // the call.
             for (char& c : h) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             f["hashOfSaveData"] = h;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A value other than the default, so that Coins reading 0 afterwards proves the reset.
        SaveWith([](SaveData& s) { s.Coins = 5; });
        Json file = ReadFileJson();
        c.edit(file);
        WriteFileJson(file);
        log.Clear();
        Reload();
        EXPECT_EQ(log.Count(LogLevel::Warning, kResetWarning), 1);
        EXPECT_EQ(SaveData::Instance.Coins, 0);
    }
}

// The hash is made here over the full record while the file holds only part of it. A match
// therefore shows that the loader hashes the record after filling in defaults, not the text it
// read, and that it skips members it does not know.
TEST_F(SaveLoadTest, OlderLayoutWithMatchingHashIsAccepted) {
    SaveData older;
    older.Level = 3;
    older = Stamped(older);
    // An older file knew only some members; the rest take their defaults on load.
    Json file = {{"Level", 3}, {"Modes", "Practice"}, {"SomethingRetired", 12}, {"hashOfSaveData", older.hashOfSaveData}};
    WriteFileJson(file);
    Reload();
    EXPECT_EQ(log.Count(LogLevel::Warning, kResetWarning), 0);
    EXPECT_EQ(SaveData::Instance, older);
}

TEST_F(SaveLoadTest, DamagedFilesResetInsteadOfCrashing) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // in the line that says why the file was rejected
    };
    // The hash "x" could never match, so each of these files would be reset anyway; the reason in
    // the log is what shows that the field check caught it. The huge level needs 37 bits, and
    // 1e300 is far above the largest float, about 3.4e38.
    const std::vector<Case> cases = {
        {"not JSON", "this is not a save file", "not valid JSON"},
        {"truncated", "{\n    \"Level\": 3,\n    \"Coins\": ", "not valid JSON"},
        {"empty", "", "not valid JSON"},
        {"array", "[1, 2, 3]", "not a JSON object"},
        {"string level", R"({"Level": "3", "hashOfSaveData": "x"})", "field 'Level': expected a whole number"},
        {"fractional level", R"({"Level": 2.5, "hashOfSaveData": "x"})", "field 'Level': expected a whole number"},
        {"huge level", R"({"Level": 99999999999, "hashOfSaveData": "x"})", "field 'Level': 99999999999 does not fit"},
        {"huge float", R"({"HealthTimer": 1e300, "hashOfSaveData": "x"})", "field 'HealthTimer'"},
        {"number flag", R"({"SoundCheck": 1, "hashOfSaveData": "x"})", "field 'SoundCheck': expected true or false"},
        {"null mode", R"({"Modes": null, "hashOfSaveData": "x"})", "field 'Modes': expected a string"},
        {"object hash", R"({"hashOfSaveData": {"a": 1}})", "field 'hashOfSaveData'"},
    };
    for (const auto& [name, text, reason] : cases) {
        SCOPED_TRACE(name);
        WriteFileText(text);
        SaveData::Instance = SaveData();
        SaveData::Instance.Level = 9;  // whatever the caller held is replaced
        log.Clear();
        // Called directly because Reload would first put the record back to defaults and hide
        // whether the loader replaces Level 9 itself.
        SaveLoad::LoadProgress();
        EXPECT_EQ(log.Count(LogLevel::Warning, kResetWarning), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Info, "Save file " + Path() + " rejected: " + reason));
        EXPECT_EQ(SaveData::Instance, Stamped(SaveData()));
        Json rewritten = ReadFileJson();
        EXPECT_EQ(rewritten["Level"], 1);
        EXPECT_EQ(rewritten["hashOfSaveData"], SaveData::Instance.hashOfSaveData);
    }
}

// A number counts as whole by its value, not its spelling: 1.25e3 is 1250 and leaves the hash
// valid, 3.5 and 1e30 cannot be read as the integer, and -1250.0 can be read but breaks the hash.
TEST_F(SaveLoadTest, WholeNumbersWrittenAsFloatsReadAsTheIntegersTheyAre) {
    struct Case {
        const char* member;
        const char* saved;    // as our writer puts it
        const char* written;  // as another writer might, the hash left as it is
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"Level", "3", "3.0", true},
        {"Coins", "1250", "1.25e3", true},
        {"ModeIndexValue", "2", "2.0", true},
        {"Level", "3", "3.5", false},
        {"Level", "3", "1e30", false},
        {"Coins", "1250", "-1250.0", false},  // a whole number, but not the one the hash covers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.written);
        SaveWith([](SaveData& s) {
            s.Level = 3;
            s.Coins = 1250;
            s.ModeIndexValue = 2;
        });
        std::string text = *engine::Files::ReadAll(Path());
        // The closing comma makes the match cover the whole number, so a saved 3 cannot match the
        // start of a longer one.
        const std::string from = "\"" + std::string(c.member) + "\": " + c.saved + ",";
        ASSERT_NE(text.find(from), std::string::npos);
        text.replace(text.find(from), from.size(), "\"" + std::string(c.member) + "\": " + c.written + ",");
        WriteFileText(text);
        log.Clear();
        Reload();
        EXPECT_EQ(log.Count(LogLevel::Warning, kResetWarning), c.accepted ? 0 : 1);
        // A refused member takes the others with it: a bad Coins also sends Level from 3 back to
        // 1.
        EXPECT_EQ(SaveData::Instance.Level, c.accepted ? 3 : 1);
        EXPECT_EQ(SaveData::Instance.Coins, c.accepted ? 1250 : 0);
        // The hash does not cover this member, so for its "2.0" case only this value check shows
        // that the number was read properly.
        EXPECT_EQ(SaveData::Instance.ModeIndexValue, c.accepted ? 2 : 0);
    }
}

TEST_F(SaveLoadTest, ARecordWrittenByAnEarlierBuildReadsAndRewritesToTheSameBytes) {
    // Written by the game before the record's members were reflected through the registry.
    const std::string golden = *engine::Files::ReadAll(testing_support::Fixture("save/SavedGame.json"));
    WriteFileText(golden);
    Reload();
    EXPECT_EQ(log.Count(LogLevel::Warning, kResetWarning), 0);
    const SaveData& s = SaveData::Instance;
    EXPECT_EQ(s.Level, 4);
    EXPECT_EQ(s.Coins, 1250);
    EXPECT_FLOAT_EQ(s.HealthTimer, 37.25f);
    EXPECT_EQ(s.Modes, "Hard \"night\" \u00e9");
    EXPECT_EQ(s.ModeIndexValue, 3);
    EXPECT_TRUE(s.DoorTaskCheck);
    EXPECT_FALSE(s.CarTaskCheck);
    EXPECT_FLOAT_EQ(s.HealthIncreaseAd, 0.13f);
    EXPECT_TRUE(s.Notified);

    EXPECT_EQ(SaveLoad::ToJsonText(s), golden);
    // A copy, because s refers to the global record and would change along with it, leaving the
    // later check comparing the hash with itself.
    const std::string hash = s.hashOfSaveData;
    // With the file gone, the save has to write it afresh instead of finding it unchanged. The
    // record in memory outlives the delete.
    SaveLoad::DeleteProgress();
    ASSERT_TRUE(SaveLoad::SaveProgress());
    EXPECT_EQ(SaveData::Instance.hashOfSaveData, hash);
    EXPECT_EQ(*engine::Files::ReadAll(Path()), golden);
}

TEST_F(SaveLoadTest, UnusableSavePathIsReportedNotFatal) {
    // A folder where the file should be: it can be neither read as a file nor replaced.
    ASSERT_TRUE(engine::Files::MakeDirs(Path()));
    SaveLoad::LoadProgress();
    // Something does exist at the path, so this counts as a damaged save and not as a first start.
    EXPECT_EQ(log.Count(LogLevel::Warning, kResetWarning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not write the save file"));
    EXPECT_EQ(SaveData::Instance.Level, 1);
    EXPECT_FALSE(SaveLoad::SaveProgress());
    EXPECT_NE(SaveLoad::LastFailure().find("Is a directory"), std::string::npos) << SaveLoad::LastFailure();

    // Every later save tries again, the unchanged record too; one that works clears the failure.
    std::filesystem::remove_all(Path());
    EXPECT_TRUE(SaveLoad::SaveProgress());
    EXPECT_TRUE(SaveLoad::LastFailure().empty());
    EXPECT_EQ(ReadFileJson()["Level"], 1);
}

TEST_F(SaveLoadTest, UnchangedSaveLeavesTheFileAlone) {
    SaveWith([](SaveData& s) { s.Level = 2; });
    // Taken after the first save, so the next two saves are judged against the same file: the same
    // record must keep it, and the new Coins value must replace it.
    ino_t before = Inode();
    ASSERT_TRUE(SaveLoad::SaveProgress());
    EXPECT_EQ(Inode(), before);  // an atomic replace would make a new inode

    SaveData::Instance.Coins = 10;
    ASSERT_TRUE(SaveLoad::SaveProgress());
    EXPECT_NE(Inode(), before);
    Reload();
    EXPECT_EQ(SaveData::Instance.Coins, 10);
}

TEST_F(SaveLoadTest, SaveAfterOutsideEditRewritesTheFile) {
    SaveWith([](SaveData& s) { s.Level = 2; });
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // save. The record has not changed since its last save, so SaveProgress must notice the file's
    // own content; otherwise "{}" would stay and the reload would reset Level to 1.
    std::ofstream(Path(), std::ios::trunc) << "{}";
    ASSERT_TRUE(SaveLoad::SaveProgress());
    Reload();
    EXPECT_EQ(log.Count(LogLevel::Warning, kResetWarning), 0);
    EXPECT_EQ(SaveData::Instance.Level, 2);
}

TEST_F(SaveLoadTest, DeleteProgressThenReloadGivesDefaults) {
    SaveWith([](SaveData& s) { s.Level = 5; });
    SaveLoad::DeleteProgress();
    EXPECT_FALSE(engine::Files::Exists(Path()));
    SaveLoad::DeleteProgress();  // nothing to delete: no error
    EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
    Reload();
    EXPECT_EQ(SaveData::Instance.Level, 1);
    // A missing file is a first start, not a modification. SaveWith writes without loading, so the
    // single line comes from this reload.
    EXPECT_EQ(log.Count(LogLevel::Info, "New Game Creation Successful --> " + Path()), 1);
}

}  // namespace
