// The elapsed-time clock: its stored text, elapsed time across a restart, a clock set
// back, and stored texts that are not dates.
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "game/GameTypes.h"
#include "game/frontend/Counnter.h"
#include "support/GameDataTest.h"

#include <gtest/gtest.h>

#include <memory>

using engine::LogCapture;
using engine::LogLevel;
using engine::PlayerPrefs;
using engine::TicksPerSecond;

namespace {

constexpr std::int64_t Hour = 3600 * TicksPerSecond;
// 2024-03-10 12:30:00 UTC; with +02:00 it is 14:30 local. Worked out with Python:
//   (datetime(2024,3,10,12,30) - datetime(1,1,1)) in ticks = 638456706000000000
//   with the local marker: 638456706000000000 - 2**63 = -8584915330854775808
constexpr std::int64_t SavedUtc = 638456706000000000;
const char* kSavedText = "-8584915330854775808";

class CounnterTest : public testing_support::GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        if (HasFatalFailure()) return;
        StartScene();
    }
    void TearDown() override {
        world.reset();
        GameDataTest::TearDown();
    }

    // A scene with a clock in it, started.
    void StartScene() {
        world.reset();
        world = std::make_unique<engine::World>();
        counnter = world->CreateObject("Clock")->AddComponent<Counnter>();
        world->Tick(1.0f / 60);
    }
    // Quit and start again: preferences written, read back from disk, a new scene.
    void Restart() {
        world->Quit();
        ASSERT_TRUE(PlayerPrefs::Save());
        world.reset();
        PlayerPrefs::Store().Open(dir.File("prefs.json"));
        StartScene();
    }

    engine::ManualClock clock{SavedUtc, 2 * Hour};
    engine::ScopedClock useClock{clock};
    std::unique_ptr<engine::World> world;
    Counnter* counnter = nullptr;
    LogCapture log;
};

TEST_F(CounnterTest, StartsAsTheInstanceUnderItsKey) {
    EXPECT_EQ(Counnter::instance.Get(), counnter);
    EXPECT_EQ(counnter->savelocation, "lastsavedate1");
    auto* second = world->CreateObject("Second clock")->AddComponent<Counnter>();
    world->Tick(1.0f / 60);
    EXPECT_EQ(Counnter::instance.Get(), second);
    world->Destroy(&second->GetGameObject());
    world->Tick(1.0f / 60);
    EXPECT_EQ(Counnter::instance.Get(), nullptr);
}

TEST_F(CounnterTest, SavedateStoresLocalNowAsMarkedUtcTicks) {
    counnter->savedate();
    EXPECT_EQ(PlayerPrefs::GetString("lastsavedate1"), kSavedText);
    EXPECT_FLOAT_EQ(counnter->checkdate(), 0);
    EXPECT_EQ(counnter->currentdate.ticks, SavedUtc + 2 * Hour);

    // The same moment saved in another zone gives the same text: UTC is stored.
    clock.SetOffsetSeconds(-5 * 3600);
    counnter->savedate();
    EXPECT_EQ(PlayerPrefs::GetString("lastsavedate1"), kSavedText);
}

TEST_F(CounnterTest, WithNothingStoredItCountsFromYearOne) {
    // Local now 638456706000000000 + 2 h = 638456778000000000 ticks; minus the one tick
    // of the default "1": 63845677799.9999999 s.
    EXPECT_FALSE(PlayerPrefs::HasKey("lastsavedate1"));
    EXPECT_FLOAT_EQ(counnter->checkdate(), 63845677800.0f);
    EXPECT_EQ(counnter->differance, 638456777999999999);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(CounnterTest, ElapsedTimeCountsAcrossARestart) {
    counnter->savedate();
    Restart();
    clock.Advance(3600.25);
    EXPECT_FLOAT_EQ(counnter->checkdate(), 3600.25f);

    // Two days later, and the machine moved to summer time meanwhile: that hour of the
    // wall clock is not time away.
    Restart();
    clock.Advance(2 * 86400);
    clock.SetOffsetSeconds(3 * 3600);
    EXPECT_FLOAT_EQ(counnter->checkdate(), 3600.25f + 2 * 86400);
}

TEST_F(CounnterTest, AClockSetBackGivesANegativeResult) {
    counnter->savedate();
    clock.Advance(-90 * 60);
    EXPECT_FLOAT_EQ(counnter->checkdate(), -5400.0f);
    EXPECT_EQ(counnter->differance, -5400 * TicksPerSecond);
}

TEST_F(CounnterTest, StoredTextsAreReadAsSignedNumbers) {
    struct Case {
        const char* text;
        float seconds;  // from the stored moment to now (2024-03-10 14:30 local)
    };
    const Case cases[] = {
        {kSavedText, 0},
        {" -8584915330854775808\n", 0},
        // An hour earlier: 638456706000000000 - 36000000000 - 2**63.
        {"-8584915366854775808", 3600},
        // A plain tick count: local now minus 1 tick.
        {"+1", 63845677800.0f},
        // Plain ticks of 14:29:00 local: 638456778000000000 - 600000000.
        {"638456777400000000", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PlayerPrefs::SetString("lastsavedate1", c.text);
        EXPECT_FLOAT_EQ(counnter->checkdate(), c.seconds);
    }
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(CounnterTest, AStoredTextThatIsNoDateCountsAsNowAndIsReplaced) {
    const char* texts[] = {
        "", "   ", "abc", "12x", "1.5", "--5", "+-5", "99999999999999999999",
        // Unmarked ticks past 9999-12-31.
        "3155378976000000000",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        log.Clear();
        PlayerPrefs::SetString("lastsavedate1", text);
        EXPECT_FLOAT_EQ(counnter->checkdate(), 0);
        EXPECT_EQ(counnter->differance, 0);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Counnter: the date under \"lastsavedate1\" cannot be read"));
        EXPECT_EQ(PlayerPrefs::GetString("lastsavedate1"), kSavedText);
    }
    // From then on it counts from the moment it was mended.
    log.Clear();
    clock.Advance(30);
    EXPECT_FLOAT_EQ(counnter->checkdate(), 30);
    EXPECT_EQ(log.Lines().size(), 0u);
}

}  // namespace
