// The lives refill timer: clamping of stored lives, the refill steps over short and long
// absences, the countdown's text forms, and its shared clock moment.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Graphics.h"
#include "game/GameTypes.h"
#include "game/frontend/Counnter.h"
#include "game/player/LifeTimerCounter.h"
#include "support/GameDataTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>

using engine::LogCapture;
using engine::LogLevel;
using engine::PlayerPrefs;
using engine::TicksPerSecond;

namespace {

constexpr float Frame = 1.0f / 60;
// 2024-03-10 12:30:00 UTC, at +02:00.
constexpr std::int64_t Now = 638456706000000000;

class LifeTimerTest : public testing_support::GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        if (HasFatalFailure()) return;
        // A fresh process.
        LifeTimerCounter::lives = 5;
        LifeTimerCounter::mint = 10;
        LifeTimerCounter::sec = 0;
    }
    void TearDown() override {
        world.reset();
        GameDataTest::TearDown();
    }

    // The clock's moment stored `secondsAgo` before now (negative: in the future, as
    // after the clock was set back).
    void StoreMomentSecondsAgo(double secondsAgo) {
        clock.Advance(-secondsAgo);
        PlayerPrefs::SetString("lastsavedate1", std::to_string(engine::DateTime::Now().ToBinary()));
        clock.Advance(secondsAgo);
    }

    // A scene with the clock, the timer and its text; nothing has started yet.
    void MakeScene(bool timerFirst = false) {
        world = std::make_unique<engine::World>();
        auto* label = world->CreateObject("LifeTimerText")->AddComponent<engine::Text>();
        auto makeTimer = [&] {
            timer = world->CreateObject("LifeTimer")->AddComponent<LifeTimerCounter>();
            timer->life_timer = label;
        };
        if (timerFirst) makeTimer();
        world->CreateObject("Clock")->AddComponent<Counnter>();
        if (!timerFirst) makeTimer();
        text = label;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Tick(Frame);
    }
    std::string Shown() const { return text->text; }

    engine::ManualClock clock{Now, 2 * 3600 * TicksPerSecond};
    engine::ScopedClock useClock{clock};
    std::unique_ptr<engine::World> world;
    LifeTimerCounter* timer = nullptr;
    engine::Text* text = nullptr;
    LogCapture log;
};

TEST_F(LifeTimerTest, RefillStepsAndClamping) {
    struct Case {
        const char* what;
        std::optional<int> storedLives;
        std::optional<int> storedMint;
        double away;  // seconds since the clock's moment
        int frames;
        int lives;    // afterwards, in the static and the store
        std::optional<int> mint;  // in the store afterwards (nullopt: not stored)
        const char* text;
    };
    const Case cases[] = {
        {"nothing stored", {}, {}, 0, 1, 5, {}, "00:00"},
        {"full lives ignore time away", 5, 7, 5000, 1, 5, 7, "00:00"},
        {"too many lives", 9, {}, 0, 1, 5, {}, "00:00"},
        // -2 becomes 0; the countdown starts at the stored mint's default of 10.
        {"negative lives", -2, {}, 0, 1, 0, {}, "010:59"},
        {"50 minutes away fill every life", 3, 4, 3000, 1, 5, 0, "00:00"},
        {"49:59 away is one life, not all", 3, 4, 2999, 1, 4, 4, "04:00"},
        // 65 s with mint 0: the minute step completes a life and restarts at 9.
        {"last minute completes a life", 4, 0, 65, 1, 5, 9, "09:00"},
        // 1300 s: a life at 600 s, another at 600 s, a minute, then 40 s into the next.
        {"long absence worked off frame by frame", 1, 5, 1300, 1, 2, 5, "05:00"},
        {"long absence, second frame", 1, 5, 1300, 2, 3, 5, "05:00"},
        {"long absence, third frame", 1, 5, 1300, 3, 3, 4, "04:00"},
        {"long absence, fourth frame", 1, 5, 1300, 4, 3, 4, "04:19"},
        // Clock turned back past the stored moment: no time away counts, the minute
        // starts again from now and the countdown runs on.
        {"clock turned back", 3, 5, -100, 1, 3, 5, "05:59"},
        {"clock turned back by days", 1, 0, -3 * 86400, 1, 1, 0, "00:59"},
        // No moment stored at all (about 6.4e10 s away): beyond the int range, still a
        // full refill rather than a wrapped-around count.
        {"no stored moment", 2, 6, -1, 1, 5, 0, "00:00"},
        // Damaged minute counts are brought back to 0..10 when read: a negative one would
        // never reach 0 again (no life would ever come from the countdown), and the
        // lowest int would overflow at the first minute.
        {"negative minutes", 4, -3, 65, 1, 5, 9, "09:00"},
        {"lowest int minutes", 4, INT_MIN, 65, 1, 5, 9, "09:00"},
        {"minutes beyond ten", 2, 40, 0, 1, 2, 10, "010:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        PlayerPrefs::DeleteAll();
        if (c.storedLives) PlayerPrefs::SetInt("lives", *c.storedLives);
        if (c.storedMint) PlayerPrefs::SetInt("mint", *c.storedMint);
        if (std::string(c.what) != "no stored moment") StoreMomentSecondsAgo(c.away);

        MakeScene();
        Frames(c.frames);
        EXPECT_EQ(LifeTimerCounter::lives, c.lives);
        EXPECT_EQ(PlayerPrefs::GetInt("lives", -100), c.storedLives || c.lives != 5 ? c.lives : -100);
        EXPECT_EQ(PlayerPrefs::HasKey("mint"), c.mint.has_value());
        if (c.mint) {
            EXPECT_EQ(PlayerPrefs::GetInt("mint"), *c.mint);
        }
        EXPECT_EQ(Shown(), c.text);
        world.reset();
    }
}

TEST_F(LifeTimerTest, CountdownTextForms) {
    struct Case {
        int mint;
        double away;
        const char* text;
    };
    const Case cases[] = {
        {9, 0, "09:59"}, {9, 49, "09:10"}, {9, 50, "09:09"}, {9, 54, "09:05"}, {9, 59, "09:00"},
        {0, 59, "00:00"}, {10, 0, "010:59"}, {3, 12.5, "03:47"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("lives", 2);
        PlayerPrefs::SetInt("mint", c.mint);
        StoreMomentSecondsAgo(c.away);
        MakeScene();
        Frames(1);
        EXPECT_EQ(Shown(), c.text);
        EXPECT_EQ(LifeTimerCounter::sec, 59 - static_cast<int>(c.away + Frame));
        world.reset();
    }
}

// A life is due at exactly 600 s: the frame time is a power of two, so the sums are exact.
TEST_F(LifeTimerTest, ALifeComesAtSixHundredSecondsNotBefore) {
    constexpr float Quarter = 0.25f;
    struct Case {
        double away;  // plus the frame's quarter second
        int lives;
        int mint;  // stored afterwards
    };
    const Case cases[] = {
        {599.0 - Quarter, 2, 4},   // 599 s: a counted minute
        {599.74 - Quarter, 2, 4},  // 599.74 s: still a minute, no life
        {600.0 - Quarter, 3, 5},   // 600 s: a life, the minutes untouched
        {600.5 - Quarter, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away + Quarter);
        SetUp();
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("lives", 2);
        PlayerPrefs::SetInt("mint", 5);
        StoreMomentSecondsAgo(c.away);
        MakeScene();
        world->Tick(Quarter);
        EXPECT_EQ(LifeTimerCounter::lives, c.lives);
        EXPECT_EQ(PlayerPrefs::GetInt("lives"), c.lives);
        EXPECT_EQ(PlayerPrefs::GetInt("mint"), c.mint);
        world.reset();
    }
}

// Turned back, the clock's moment moves to now once, and from there play counts as usual.
TEST_F(LifeTimerTest, AClockTurnedBackRestampsAndTheCountdownRunsOn) {
    PlayerPrefs::SetInt("lives", 3);
    PlayerPrefs::SetInt("mint", 2);
    StoreMomentSecondsAgo(-2 * 3600);
    MakeScene();
    Frames(1);
    EXPECT_EQ(Shown(), "02:59");
    EXPECT_EQ(PlayerPrefs::GetString("lastsavedate1"), Counnter::Encode(engine::DateTime::Now()));
    std::string previous = Shown();
    int changes = 0;
    for (int i = 0; i < 61 * 60; ++i) {
        clock.Advance(Frame);
        world->Tick(Frame);
        if (Shown() != previous) ++changes;
        previous = Shown();
    }
    // A new text every second, a minute counted, and no life given or taken.
    EXPECT_GE(changes, 60);
    EXPECT_EQ(PlayerPrefs::GetInt("mint"), 1);
    EXPECT_EQ(LifeTimerCounter::lives, 3);
    EXPECT_EQ(PlayerPrefs::GetInt("lives"), 3);
}

TEST_F(LifeTimerTest, ALifeTakesTenMinutesOfPlay) {
    // mint 0: the first minute completes a life, the next one takes ten more minutes.
    PlayerPrefs::SetInt("lives", 3);
    PlayerPrefs::SetInt("mint", 0);
    StoreMomentSecondsAgo(0);
    MakeScene();
    Frames(1);
    EXPECT_EQ(Shown(), "00:59");
    // Frames with the wall clock moving along with them.
    auto playSeconds = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            clock.Advance(Frame);
            world->Tick(Frame);
        }
    };
    playSeconds(59);
    EXPECT_EQ(LifeTimerCounter::lives, 3);
    playSeconds(2.5);  // 61.5 s
    EXPECT_EQ(LifeTimerCounter::lives, 4);
    EXPECT_EQ(Shown(), "09:58");
    playSeconds(600 - 2.5 - 5);  // 655 s
    EXPECT_EQ(LifeTimerCounter::lives, 4);
    EXPECT_EQ(Shown(), "00:05");
    playSeconds(10);  // 665 s
    EXPECT_EQ(LifeTimerCounter::lives, 5);
    EXPECT_EQ(PlayerPrefs::GetInt("lives"), 5);
    EXPECT_EQ(Shown(), "00:00");
}

TEST_F(LifeTimerTest, LivesAndMinutesSurviveARestartAndTimeAwayCounts) {
    PlayerPrefs::SetInt("lives", 2);
    PlayerPrefs::SetInt("mint", 6);
    StoreMomentSecondsAgo(0);
    MakeScene();
    Frames(2);
    world->Quit();
    ASSERT_TRUE(PlayerPrefs::Save());
    world.reset();

    // Closed for 11 minutes: a fresh process reads it all back from disk.
    LifeTimerCounter::lives = 5;
    LifeTimerCounter::mint = 10;
    PlayerPrefs::Store().Open(dir.File("prefs.json"));
    clock.Advance(11 * 60);
    MakeScene();
    Frames(3);  // a life for 600 s, then a minute
    EXPECT_EQ(LifeTimerCounter::lives, 3);
    EXPECT_EQ(PlayerPrefs::GetInt("mint"), 5);
}

TEST_F(LifeTimerTest, FullLivesKeepMovingTheClocksMomentToNow) {
    StoreMomentSecondsAgo(0);
    MakeScene();
    Frames(1);
    clock.Advance(4 * 86400);
    Frames(1);
    EXPECT_FLOAT_EQ(Counnter::instance->checkdate(), 0);
    // 4 days after 2024-03-10 12:30 UTC: 638456706000000000 + 4 * 864000000000 - 2**63.
    EXPECT_EQ(PlayerPrefs::GetString("lastsavedate1"), "-8584911874854775808");
}

TEST_F(LifeTimerTest, FindsAClockThatStartsAfterIt) {
    PlayerPrefs::SetInt("lives", 1);
    PlayerPrefs::SetInt("mint", 8);
    StoreMomentSecondsAgo(630);
    MakeScene(/*timerFirst=*/true);
    Frames(1);
    EXPECT_EQ(LifeTimerCounter::lives, 2);
    EXPECT_EQ(log.Lines().size(), 0u);
}

// The timer comes before the clock in the file: it still finds it when it starts.
TEST_F(LifeTimerTest, WiredFromASceneFile) {
    PlayerPrefs::SetInt("lives", 4);
    PlayerPrefs::SetInt("mint", 2);
    StoreMomentSecondsAgo(75);
    world = std::make_unique<engine::World>();
    ASSERT_TRUE(world->LoadSceneNow(testing_support::Fixture("scenes/LivesTimer.json")));
    world->Tick(Frame);
    EXPECT_EQ(LifeTimerCounter::lives, 4);
    EXPECT_EQ(PlayerPrefs::GetInt("mint"), 1);
    world->Tick(Frame);
    EXPECT_EQ(world->Find("LivesText")->GetComponent<engine::Text>()->text, "01:44");
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(LifeTimerTest, WithoutAClockItSaysSoOnceAndWaits) {
    world = std::make_unique<engine::World>();
    PlayerPrefs::SetInt("lives", 1);
    timer = world->CreateObject("LifeTimer")->AddComponent<LifeTimerCounter>();
    Frames(3);
    EXPECT_EQ(log.Count(LogLevel::Error, "LifeTimerCounter: Counnter does not exist !"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("lives"), 1);
}

}  // namespace
