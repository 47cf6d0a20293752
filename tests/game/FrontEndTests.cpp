// The front end's shipped scenes on a fresh data folder: the splash, the main menu's new
// run, resume, sound switch, modes and links, and the level and character screens. Buttons
// are pressed as the pointer presses them (Ui::Click: only what is shown and interactable).
#include "engine/audio/AudioListener.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Files.h"
#include "engine/platform/Links.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/SceneIO.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdManager.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/core/SaveLoad.h"
#include "game/menus/DropDownScript.h"
#include "game/menus/InformationProvider.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/LinkSettings.h"
#include "game/menus/MainMenu.h"
#include "game/menus/MenuFlow.h"
#include "game/menus/PlayerSelection.h"
#include "support/FrameInput.h"
#include "support/GameDataTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Takes the place of the system's link opener, so that pressing a link button starts no program.
// It reports success for whatever it is given, and the caller goes on as if the page had opened.
class RecordingOpener : public LinkOpener {
public:
    // One entry per launch, in order, each holding the whole argument list, so that a test can
    // tell an address passed in one piece from one split into several.
    std::vector<std::vector<std::string>> launched;
    bool Launch(const std::vector<std::string>& argv) override {
        launched.push_back(argv);
        return true;
    }
};

// The session, the save record, the ads state and the listener's volume are shared by the whole
// process, so they are put back to their defaults both before and after each test. Scenes are
// opened through Open or OpenWithKeys, which replace the current world.
class FrontEnd : public testing_support::GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        Korvane::AdManager::ResetShared();
        GameManager::Instance() = GameManager();
        SaveData::Instance = SaveData();
        AudioListener::SetVolume(1);
    }
    void TearDown() override {
        // The world goes first, so that nothing in the scene is still alive when the state it
        // works on is reset.
        world.reset();
        // A test's opener is a local of its body and is gone by now; the pointer must be dropped
        // before the next test can launch through it.
        Links::SetOpener(nullptr);
        Korvane::AdManager::ResetShared();
        GameManager::Instance() = GameManager();
        SaveData::Instance = SaveData();
        AudioListener::SetVolume(1);
        GameDataTest::TearDown();
    }

    // A save file on disk as an earlier run left it; the next screen loads it afresh.
    void StoredRecord(const SaveData& record) {
        // SaveProgress writes the shared record, so the wanted one has to pass through it to reach
        // the disk.
        SaveData::Instance = record;
        ASSERT_TRUE(SaveLoad::SaveProgress());
        // Memory goes back to defaults and the session counts as not yet loaded. Whatever a screen
        // shows afterwards that differs from the defaults must therefore have come from the file.
        SaveData::Instance = SaveData();
        GameManager::Instance().Initialized = false;
    }
    // Reads the file without losing the live record: that one is parked in `saved`, the file is
    // loaded into a fresh default record, and the swap puts the live one back and returns the
    // loaded one. Starting from defaults keeps live values from passing for stored ones.
    SaveData OnDisk() {
        SaveData saved = SaveData::Instance;
        SaveData::Instance = SaveData();
        SaveLoad::LoadProgress();
        std::swap(saved, SaveData::Instance);
        return saved;
    }
    // Loads the scene into a new world and runs one frame, in which the components do their
    // start-up. A test that has to change a component before it starts must load the scene itself,
    // as LevelButtonsOpenWithProgress does.
    void Open(const std::string& scene) {
        world = std::make_unique<World>();
        ASSERT_TRUE(world->LoadSceneNow(scene));
        world->Tick(1 / 60.f);
    }
    // With input and the UI's pointer and key handling, for keys.
    void OpenWithKeys(const std::string& scene) {
        world = std::make_unique<World>();
        // Kept as a plain pointer because the next line hands ownership to the input system. It is
        // valid only as long as this world is.
        feed = new testing_support::FrameInput;
        world->AddSystem(std::make_unique<InputSystem>(std::unique_ptr<InputSource>(feed)));
        world->AddSystem(std::make_unique<UiSystem>(*world));
        ASSERT_TRUE(world->LoadSceneNow(scene));
        world->Tick(1 / 60.f);
    }
    // Holds the key down for one frame and lets it go in the next, so that the same key twice in a
    // row counts as two presses. Needs a world from OpenWithKeys; until then `feed` is null.
    void Tap(Key key) {
        feed->next = [key](InputState& s) { s.SetKey(key, true); };
        world->Tick(1 / 60.f);
        feed->next = [key](InputState& s) { s.SetKey(key, false); };
        world->Tick(1 / 60.f);
    }
    // Looks through hidden objects too, since many checks are about what is not shown, and returns
    // the first of that name. A name missing from the scene throws, so the test fails with the
    // name in the message.
    GameObject& Object(const std::string& name) {
        for (auto& o : world->Objects())
            if (o->Name() == name) return *o;
        throw std::runtime_error("no object " + name);
    }
    // Takes the parents into account: a button inside a closed panel counts as hidden even if its
    // own switch is on.
    bool Shown(const std::string& name) { return Object(name).ActiveInHierarchy(); }
    // False when the click is refused, which is how tests check that a button is out of reach.
    bool Press(const std::string& name) { return Ui::Click(Object(name)); }
    // The named object must carry the Text itself. For a label inside a control, pass the label's
    // own name, as with ModeDropdownLabel.
    std::string TextOf(const std::string& name) { return Object(name).GetComponent<Text>()->text; }

    std::unique_ptr<World> world;
    // Not owned; see OpenWithKeys.
    testing_support::FrameInput* feed = nullptr;
};

// A run in progress as the gameplay scene leaves it: locks and car work done, tasks known.
SaveData RunInProgress(bool modeSelected) {
    // Values are picked to differ from what a new run writes, so that a cleared field can be told
    // from a kept one.
    SaveData r;
    r.Level = 4;
    r.Modes = "Easy";
    // False means that a run is under way, and the menu then offers ResumeButton. Callers
    // therefore pass the opposite of "run in progress".
    r.ModeSelected = modeSelected;
    // Goes with "Easy" above: the modes are numbered from 0 as Practice, Easy, Normal, Hard.
    r.ModeIndexValue = 1;
    r.OldLockUnlock = r.CardLockUnlock = r.PasswordLockUnlock = r.FuelEnter = r.BatteryPlace = true;
    r.DoorTaskCheck = r.CarTaskCheck = true;
    r.HealthIncreaseAd = 0.5f;
    r.SoundCheck = false;
    r.Notified = true;
    return r;
}

TEST_F(FrontEnd, TheSplashCreatesTheSaveFileAndOpensTheMenuAfterItsWait) {
    Open("SplashScreen");
    EXPECT_TRUE(Files::Exists(SaveLoad::GetSavePath()));
    EXPECT_TRUE(GameManager::Instance().Initialized);
    // With the frame run by Open this makes 171 frames, about 2.85 s, and the splash must still be
    // up. The 20 frames after that bring it to 191, about 3.18 s, by which time the menu must have
    // replaced it. The margin on both sides of 3 s absorbs rounding in the summed frame times.
    for (int i = 0; i < 60 * 3 - 10; ++i) world->Tick(1 / 60.f);
    EXPECT_EQ(world->SceneName(), "SplashScreen");
    for (int i = 0; i < 20; ++i) world->Tick(1 / 60.f);
    EXPECT_EQ(world->SceneName(), "MainMenu");
}

TEST_F(FrontEnd, FirstLaunchHidesResumeAndDescribesNormal) {
    Open("MainMenu");
    EXPECT_FALSE(Shown("ResumeButton"));
    EXPECT_FALSE(Shown("HelpScreen"));
    EXPECT_FALSE(Shown("ExitDialogue"));
    EXPECT_FALSE(Shown("NewGamePanel"));
    // This line tells the saved mode, while the description and the drop-down's label tell the
    // highlighted one. On a fresh record the two differ: Practice here, Normal below.
    EXPECT_EQ(TextOf("SelectName"), "Selected Mode is Practice");
    EXPECT_EQ(TextOf("ModeDetailText"),
              "Hagwen is awake of someone's presence in her house, Do not let her stop you escaping the house.");
    EXPECT_EQ(TextOf("ModeDropdownLabel"), "Normal");
    EXPECT_TRUE(Files::Exists(SaveLoad::GetSavePath()));
}

// Each case stores the same used record, opens the menu, presses its buttons in order and compares
// the file and the preferences with the row. Only ModeSelected differs between the stored records,
// so it alone decides whether Play starts at once or asks first.
TEST_F(FrontEnd, ANewRunClearsTheRunWhileResumeAndCancelKeepIt) {
    struct Case {
        const char* name;
        bool runInProgress;
        int mode;  // chosen in the drop-down; -1: left at Normal
        std::vector<const char*> presses;
        bool loads;            // a scene change was asked for
        // Still true after New Run is confirmed: the panel stays open while the scene change is on
        // its way.
        bool panelShown;       // the new-game confirmation
        // Also true for Play with no run under way, because the stored record still has its locks
        // open from before.
        bool newRun;           // locks and preferences cleared
        // Checked apart from the name because the two need not move together: a confirmed New Run
        // with mode 0 stores "Practice" while the index remains 1.
        int modeIndexValue;
        const char* modes;
        // Play without a run clears both checks; a confirmed New Run leaves them set.
        bool tasksKnown;       // DoorTaskCheck and CarTaskCheck
        float healthIncreaseAd;
        bool modeSelected;
    };
    const Case cases[] = {
        {"Play with no run", false, 3, {"PlayButton"}, true, false, true, 3, "Hard", false, 1.0f, true},
        {"Play with no run, mode left at Normal", false, -1, {"PlayButton"}, true, false, true, 2, "Normal", false,
         1.0f, true},
        {"Play during a run asks first", true, 0, {"PlayButton"}, false, true, false, 1, "Easy", true, 0.5f, false},
        {"Play during a run, then New Run", true, 0, {"PlayButton", "NewGameYesButton"}, true, true, true, 1,
         "Practice", true, 0.0f, true},
        {"Play during a run, then Cancel", true, 0, {"PlayButton", "NewGameNoButton"}, false, false, false, 1, "Easy",
         true, 0.5f, false},
        {"Resume keeps the run", true, 3, {"ResumeButton"}, true, false, false, 1, "Easy", true, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The locks are set in the record even when no run is under way, so that clearing them
        // shows in every case.
        StoredRecord(RunInProgress(!c.runInProgress));
        PlayerPrefs::SetInt("playerdrink", 3);
        PlayerPrefs::SetInt("lives", 2);
        PlayerPrefs::SetString("lastsavedate1", "12");
        Open("MainMenu");
        ASSERT_EQ(Shown("ResumeButton"), c.runInProgress);
        // Setting the value also runs the menu's change handler, as a pick by the player would.
        // With -1 the list is not touched at all, which covers a player who never opens it.
        if (c.mode >= 0) Object("ModeDropdown").GetComponent<Dropdown>()->SetValue(c.mode);
        // Begins after the scene has opened, so that only what the presses log is searched.
        LogCapture log;
        for (const char* press : c.presses) EXPECT_TRUE(Press(press)) << press;

        // The film scene may not be in this tree yet: asked for, it is either on its way or
        // reported missing.
        const bool filmAskedFor = world->SceneLoadPending() ||
                                  log.Contains(LogLevel::Error, "Scene 'modeling_house 2' does not exist");
        EXPECT_EQ(filmAskedFor, c.loads);
        EXPECT_EQ(Shown("NewGamePanel"), c.panelShown);
        const SaveData saved = OnDisk();
        // When a new run is expected, this proves that all five are cleared; otherwise it proves
        // that at least one of them is still set.
        EXPECT_EQ(saved.OldLockUnlock || saved.CardLockUnlock || saved.PasswordLockUnlock || saved.FuelEnter ||
                      saved.BatteryPlace,
                  !c.newRun);
        EXPECT_EQ(PlayerPrefs::HasKey("playerdrink"), !c.newRun);
        EXPECT_EQ(PlayerPrefs::HasKey("lives"), !c.newRun);
        // The reference date is deleted with the rest and written again at once.
        EXPECT_EQ(PlayerPrefs::GetString("lastsavedate1") == "12", !c.newRun);
        EXPECT_EQ(saved.ModeIndexValue, c.modeIndexValue);
        EXPECT_EQ(saved.Modes, c.modes);
        EXPECT_EQ(saved.DoorTaskCheck, c.tasksKnown);
        EXPECT_EQ(saved.CarTaskCheck, c.tasksKnown);
        EXPECT_EQ(saved.HealthIncreaseAd, c.healthIncreaseAd);
        EXPECT_EQ(saved.ModeSelected, c.modeSelected);
        // Never touched by a new run.
        EXPECT_EQ(saved.Level, 4);
        EXPECT_FALSE(saved.SoundCheck);
        EXPECT_TRUE(saved.Notified);
        // Preferences outlast the case, and a key kept by this one must not count for the next.
        PlayerPrefs::DeleteAll();
    }
}

// A scene written by a running menu lists the modes already; started again, it still offers
// four, not eight.
TEST_F(FrontEnd, AMenuWrittenWhileRunningStartsAgainWithTheFourModes) {
    Open("MainMenu");
    const std::string dump = dir.File("menu.json");
    // Written after the first frame, when the menu has already filled its list, so the file holds
    // the four options.
    ASSERT_TRUE(SceneIO::WriteFile(*world, dump));
    // The session is cleared and the old world dropped, so that the menu in the dump goes through
    // its whole start-up again, this time with a list that is not empty.
    GameManager::Instance() = GameManager();
    world.reset();
    Open(dump);
    EXPECT_EQ(Object("ModeDropdown").GetComponent<Dropdown>()->options,
              (std::vector<std::string>{"Practice", "Easy", "Normal", "Hard"}));
}

TEST_F(FrontEnd, ModeDescriptionsFollowTheHighlightedModeAndTheLabelTheSavedOne) {
    struct Case {
        int index;
        const char* description;
    };
    // 2 comes after 3, so that Normal's text has to replace a different one. 7 lies outside the
    // list and must end with Normal's text as well.
    const Case cases[] = {
        {0, "This mode have no enemies. You just need to escape from hagwen hunted house in best possible way."},
        {1, "Your Enemy is on sleep mode. You can easily escape the place."},
        {3, "This mode have both Hagwen, Grand-Pa to stop you. You need to be on alert mode for escape."},
        {2, "Hagwen is awake of someone's presence in her house, Do not let her stop you escaping the house."},
        {7, "Hagwen is awake of someone's presence in her house, Do not let her stop you escaping the house."},
    };
    StoredRecord(RunInProgress(true));
    Open("MainMenu");
    auto* menu = world->FindObjectOfType<MainMenu>();
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Calls the handler directly, because the drop-down itself has no entry for an index such
        // as 7.
        menu->Dropdown_IndexChanged(c.index);
        EXPECT_EQ(TextOf("ModeDetailText"), c.description);
        // The stored record says Easy, and highlighting another mode must not change that line.
        EXPECT_EQ(TextOf("SelectName"), "Selected Mode is Easy");
    }
}

// The two buttons share one place in the menu: the mute button is shown while sound is on, the
// play button while it is off. Pressing either must change the file, the listener and which button
// is shown.
TEST_F(FrontEnd, TheSoundSwitchIsSavedAndHeardByTheNextScreen) {
    Open("MainMenu");
    EXPECT_TRUE(Shown("SoundMuteButton"));
    EXPECT_FALSE(Shown("SoundPlayButton"));
    ASSERT_TRUE(Press("SoundMuteButton"));
    EXPECT_FALSE(OnDisk().SoundCheck);
    EXPECT_EQ(AudioListener::Volume(), 0.0f);
    EXPECT_TRUE(Shown("SoundPlayButton"));
    EXPECT_FALSE(Shown("SoundMuteButton"));

    // A later process starts silent.
    GameManager::Instance() = GameManager();
    SaveData::Instance = SaveData();
    // Turned up by hand, so that the silence found after opening the menu can only come from the
    // saved setting.
    AudioListener::SetVolume(1);
    Open("MainMenu");
    EXPECT_EQ(AudioListener::Volume(), 0.0f);
    EXPECT_TRUE(Shown("SoundPlayButton"));
    ASSERT_TRUE(Press("SoundPlayButton"));
    EXPECT_TRUE(OnDisk().SoundCheck);
    EXPECT_EQ(AudioListener::Volume(), 1.0f);
    EXPECT_TRUE(Shown("SoundMuteButton"));
}

TEST_F(FrontEnd, ErasingProgressWritesTheDefaultRecord) {
    StoredRecord(RunInProgress(false));
    Open("MainMenu");
    // ResetSaveButton is reached through the help screen, and Press refuses a button that is not
    // shown.
    ASSERT_TRUE(Press("HelpButton"));
    LogCapture log;
    ASSERT_TRUE(Press("ResetSaveButton"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "New Game Creation Successful"));
    SaveData expected;
    // The stored record carries a hash that a record made in memory need not have. Copying it
    // across lets the comparison below judge all the other fields.
    expected.hashOfSaveData = OnDisk().hashOfSaveData;
    EXPECT_EQ(OnDisk(), expected);
    // The record stored above has a run under way, so erasing it has to take the button away.
    EXPECT_FALSE(Shown("ResumeButton"));
    EXPECT_FALSE(Shown("HelpScreen"));
}

TEST_F(FrontEnd, QuitAsksFirst) {
    Open("MainMenu");
    ASSERT_TRUE(Press("ExitButton"));
    EXPECT_TRUE(Shown("ExitDialogue"));
    ASSERT_TRUE(Press("ExitNoButton"));
    EXPECT_FALSE(Shown("ExitDialogue"));
    EXPECT_FALSE(Application::QuitRequested());
    ASSERT_TRUE(Press("ExitButton"));
    ASSERT_TRUE(Press("ExitYesButton"));
    EXPECT_TRUE(Application::QuitRequested());
    // The request belongs to the process, not to the world, and would otherwise still be standing
    // in the next test.
    Application::ClearQuitRequest();
}

TEST_F(FrontEnd, EachLinkButtonHandsItsPageToXdgOpenAsOneArgument) {
    RecordingOpener opener;
    Links::SetOpener(&opener);
    Open("MainMenu");
    const LinkSettings& links = LinkSettings::Game();
    struct Case {
        const char* button;
        std::string url;
    };
    // Addresses are taken from the loaded settings, so changing a link there does not break the
    // test. The RateUsButton row has to stay first: its address, put together from the store
    // prefix and the application's identifier, is used again below as cases[0].
    const Case cases[] = {
        {"RateUsButton", links.storeAppDetails + Application::Identifier()},
        {"MoreGamesButton", links.moreGames},
        {"PrivacyButton", links.privacyPolicy},
        {"FacebookButton", links.social},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Emptied for each button, so that a count of one means this press launched exactly once.
        opener.launched.clear();
        ASSERT_TRUE(Press(c.button));
        ASSERT_EQ(opener.launched.size(), 1u);
        EXPECT_EQ(opener.launched[0], (std::vector<std::string>{"xdg-open", c.url}));
    }
    // The same pages for code that reads them statically.
    EXPECT_EQ(InformationProvider::rateUsLink, cases[0].url);
    EXPECT_EQ(InformationProvider::moreFunLink, links.moreGames);
    EXPECT_EQ(InformationProvider::privacyPolicyLink, links.privacyPolicy);
}

TEST_F(FrontEnd, LinkSettingsKeepTheirDefaultsForWhatIsMissingOrWrong) {
    LogCapture log;
    // One field of each kind: moreGames is valid and replaces the default, social is a number
    // where text is needed and is reported by file and field, and privacyPolicy is absent and
    // keeps its default.
    const LinkSettings s = LinkSettings::Read(Json::parse(R"({"moreGames": "https://a.example/games", "social": 3})"),
                                              "links.json");
    EXPECT_EQ(s.moreGames, "https://a.example/games");
    EXPECT_EQ(s.social, LinkSettings().social);
    EXPECT_EQ(s.privacyPolicy, LinkSettings().privacyPolicy);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "links.json: field 'social'"));
}

TEST_F(FrontEnd, LevelButtonsOpenWithProgress) {
    struct Case {
        int level;
        bool locked;
        // Buttons 1 up to this number can be pressed. With locking on it is the saved level, but
        // no more than the six buttons there are, so level 7 gives 6. With locking off all six are
        // open, whatever the level.
        int open;
    };
    const Case cases[] = {{1, true, 1}, {2, true, 2}, {7, true, 6}, {1, false, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Level " << c.level << (c.locked ? " locked" : " open"));
        SaveData r;
        r.Level = c.level;
        StoredRecord(r);
        world = std::make_unique<World>();
        ASSERT_TRUE(world->LoadSceneNow("LevelSelection"));
        // Has to be set between loading and the first frame, because the screen decides on its
        // buttons as it starts. This is why Open is not used here.
        world->FindObjectOfType<LevelSelection>()->Locked = c.locked;
        world->Tick(1 / 60.f);
        for (int i = 1; i <= 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Object("LevelButton" + std::to_string(i)).GetComponent<Button>()->interactable, i <= c.open);
        }
    }
}

TEST_F(FrontEnd, ALockedLevelCannotBeChosenAndAnOpenOneLoadsBehindTheBar) {
    SaveData r;
    r.Level = 2;
    StoredRecord(r);
    Open("LevelSelection");
    world->SetDeterministicLoads(true);
    EXPECT_FALSE(Shown("LoadingScreen"));
    // Level 2 is saved, so button 3 is shown but not interactable. The refused press must leave
    // the session as it was and start no load.
    EXPECT_FALSE(Press("LevelButton3"));
    EXPECT_EQ(GameManager::Instance().SessionStatus, 0);
    EXPECT_FALSE(world->SceneLoadPending());

    ASSERT_TRUE(Press("LevelButton2"));
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 2);
    EXPECT_EQ(GameManager::Instance().SessionStatus, 1);
    EXPECT_TRUE(Shown("LoadingScreen"));
    EXPECT_TRUE(world->SceneLoadPending());
    EXPECT_TRUE(Press("LevelButton1")) << "the button is there, but a second load does not start";
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 2);
    // Stops as soon as the scene has changed and gives the load at most three frames.
    for (int i = 0; i < 3 && world->SceneName() == "LevelSelection"; ++i) world->Tick(1 / 60.f);
    EXPECT_EQ(world->SceneName(), "PlayerSelection");
}

TEST_F(FrontEnd, TheLoadBarIsFullFromNinetyPercent) {
    // The value is passed on as it is below 0.9 and jumps to 1 from there, rather than being
    // stretched: 0.89 stays 0.89. That is why exact comparison works.
    const float cases[][2] = {{0, 0}, {0.5f, 0.5f}, {0.89f, 0.89f}, {0.9f, 1}, {1, 1}};
    for (const auto& c : cases) EXPECT_EQ(menus::LoadBarValue(c[0]), c[1]) << c[0];
}

TEST_F(FrontEnd, CharactersShowTheirBarsAndOpenAtTheirLevel) {
    struct Case {
        int level;
        // Counts from 0, whereas the session's CurrentPlayer counts from 1.
        int character;  // after pressing Next this many times
        bool playable;
        bool prev, next;
        float speed, handling, acceleration;
    };
    const Case cases[] = {
        {1, 0, true, false, true, 0.60f, 0.75f, 0.55f},
        {1, 1, false, true, false, 0.85f, 0.55f, 0.80f},
        {3, 1, true, true, false, 0.85f, 0.55f, 0.80f},
    };
    // Indexed by character. The check that the other card is hidden uses 1 - character, which
    // works for two cards only.
    const char* cards[] = {"Card_Daniel", "Card_Mara"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Level " << c.level << ", character " << c.character);
        SaveData r;
        r.Level = c.level;
        StoredRecord(r);
        Open("PlayerSelection");
        for (int i = 0; i < c.character; ++i) ASSERT_TRUE(Press("NextButton"));
        // The press is made in every case, since it stands on the left of the &&. On the last
        // character it must be refused; on the first it succeeds and moves the carousel on.
        EXPECT_FALSE(Press("NextButton") && c.next == false);
        // Undoes that extra step: in the first case the screen now stands on character 1, and the
        // loop brings it back to 0 before the card, bars and buttons are checked.
        auto* screen = world->FindObjectOfType<PlayerSelection>();
        while (screen->Current() > c.character) screen->Previous();
        EXPECT_TRUE(Shown(cards[c.character]));
        EXPECT_FALSE(Shown(cards[1 - c.character]));
        EXPECT_EQ(Object("PlayButton").GetComponent<Button>()->interactable, c.playable);
        EXPECT_EQ(TextOf("InfoText"), c.playable ? "" : "Escape on Night 3 to play as Mara.");
        EXPECT_EQ(Shown("PrevButton"), c.prev);
        EXPECT_EQ(Shown("NextButton"), c.next);
        EXPECT_FLOAT_EQ(Object("Speed_Bar").GetComponent<Image>()->FillAmount(), c.speed);
        EXPECT_FLOAT_EQ(Object("Handling_Bar").GetComponent<Image>()->FillAmount(), c.handling);
        EXPECT_FLOAT_EQ(Object("Acceleration_Bar").GetComponent<Image>()->FillAmount(), c.acceleration);
        EXPECT_EQ(Press("PlayButton"), c.playable);
        EXPECT_EQ(GameManager::Instance().SessionStatus, c.playable ? 1 : 0);
        // Character 1 is stored as player 2. After a refused press the session still has its
        // default, 1.
        EXPECT_EQ(GameManager::Instance().CurrentPlayer, c.playable ? c.character + 1 : 1);
        EXPECT_EQ(Shown("LoadingScreen"), c.playable);
        // A successful Play has set SessionStatus to 1, which would make the next case's check for
        // 0 fail.
        GameManager::Instance() = GameManager();
    }
}

// Calls the steps directly, past the hidden buttons, so the limits have to hold in the methods
// themselves. The carousel does not wrap: one step back from 0 stays on 0, and three steps on in a
// list of two end on 1.
TEST_F(FrontEnd, TheCarouselStaysOnTheListWhateverPressesIt) {
    Open("PlayerSelection");
    auto* screen = world->FindObjectOfType<PlayerSelection>();
    screen->Previous();
    EXPECT_EQ(screen->Current(), 0);
    screen->Next();
    screen->Next();
    screen->Next();
    EXPECT_EQ(screen->Current(), 1);
    EXPECT_TRUE(Shown("Card_Mara"));
}

TEST_F(FrontEnd, TheStandAloneModeChooserShowsTheChosenNameAndSavesNothing) {
    world = std::make_unique<World>();
    GameObject* list = world->CreateObject("List");
    auto* dropdown = list->AddComponent<Dropdown>();
    auto* label = world->CreateObject("Label")->AddComponent<Text>();
    auto* chooser = world->CreateObject("Chooser")->AddComponent<DropDownScript>();
    chooser->dropDown = dropdown;
    chooser->SelectName = label;
    // The drop-down reaches the chooser by component and method name. SetValue(3) below changes
    // the label only through this binding.
    dropdown->onValueChanged.bindings.push_back({&chooser->GetGameObject(), "DropDownScript", "Dropdown_IndexChanged", {}});
    // The list starts empty; the chooser fills it in its first frame.
    world->Tick(1 / 60.f);
    EXPECT_EQ(dropdown->options, (std::vector<std::string>{"Practice", "Easy", "Normal", "Hard"}));
    dropdown->SetValue(3);
    EXPECT_EQ(label->text, "Hard");
    EXPECT_FALSE(Files::Exists(SaveLoad::GetSavePath()));
}

// Each case opens its scene with a stored record, taps the keys one by one and looks at the
// result. Two Downs from the top of the main menu reach Quit, and a third must stay there rather
// than wrap round, since Enter then still opens the exit question.
TEST_F(FrontEnd, ArrowKeysMoveOverTheButtonsThatCanBePressedAndEnterPressesTheOneHighlighted) {
    struct Case {
        const char* name;
        const char* scene;
        int level;
        bool runInProgress;
        std::vector<Key> keys;
        const char* shown;  // shown afterwards, if not null
        const char* hidden;  // hidden afterwards, if not null
        bool loads;
        // The level chosen in the session. With level 2 saved, Right and Enter choose 2, whereas
        // Down finds nothing open below and Enter takes 1.
        int currentLevel;
    };
    const Case cases[] = {
        {"Enter on the menu plays", "MainMenu", 1, false, {Key::Enter}, nullptr, nullptr, true, 1},
        {"Enter with a run in progress resumes", "MainMenu", 1, true, {Key::Enter}, nullptr, nullptr, true, 1},
        {"down to How to Play", "MainMenu", 1, false, {Key::Down, Key::Enter}, "HelpScreen", nullptr, false, 1},
        {"down past the end stays on Quit", "MainMenu", 1, false, {Key::Down, Key::Down, Key::Down, Key::Enter},
         "ExitDialogue", nullptr, false, 1},
        // The panel's own Enter answers it; the button under it, still highlighted, is covered.
        {"Enter in a panel answers the panel", "MainMenu", 1, false, {Key::Down, Key::Enter, Key::Enter}, nullptr,
         "HelpScreen", false, 1},
        {"right in the question to Stay", "MainMenu", 1, false, {Key::Down, Key::Down, Key::Enter, Key::Right,
         Key::Enter}, nullptr, "ExitDialogue", false, 1},
        {"right to the second night", "LevelSelection", 2, false, {Key::Right, Key::Enter}, "LoadingScreen", nullptr,
         true, 2},
        {"locked nights are stepped over", "LevelSelection", 2, false, {Key::Down, Key::Enter}, "LoadingScreen",
         nullptr, true, 1},
        {"right to the next character", "PlayerSelection", 1, false, {Key::Right, Key::Enter}, "Card_Mara", nullptr,
         false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveData r;
        r.Level = c.level;
        r.ModeSelected = !c.runInProgress;
        StoredRecord(r);
        OpenWithKeys(c.scene);
        LogCapture log;
        for (Key key : c.keys) Tap(key);
        // Each tap runs two frames, so a load may be pending or already finished by now. The third
        // sign covers the film scene when the tree does not have it.
        const bool loads = world->SceneLoadPending() || world->SceneName() != c.scene ||
                           log.Contains(LogLevel::Error, "Scene 'modeling_house 2' does not exist");
        EXPECT_EQ(loads, c.loads);
        // After a finished load the old scene's objects are gone, and looking for LoadingScreen
        // would throw.
        if (c.shown && world->SceneName() == c.scene) {
            EXPECT_TRUE(Shown(c.shown));
        }
        if (c.hidden) {
            EXPECT_FALSE(Shown(c.hidden));
        }
        // Enter on Quit may only open the question, and in the question Right has to leave the
        // button that quits before Enter is pressed.
        EXPECT_FALSE(Application::QuitRequested());
        EXPECT_EQ(GameManager::Instance().CurrentLevel, c.currentLevel);
        GameManager::Instance() = GameManager();
        Application::ClearQuitRequest();
    }
}

}  // namespace
