// The six reminders: scheduled once per data folder, kept across restarts, each shown
// once when it falls due, also when that happened while the game was closed.
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/services/notifications/LocalNotifications.h"
#include "engine/services/notifications/NotificationSystem.h"
#include "game/GameTypes.h"
#include "game/core/SaveLoad.h"
#include "game/frontend/MyNotification.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using engine::LocalNotifications;
using engine::TicksPerSecond;

namespace {

// 2026-12-23 06:00:00 UTC.
constexpr std::int64_t Installed = 639336024000000000;

// The delay counts from the moment of the first launch, in seconds; the tests scale it by
// TicksPerSecond before adding it to a tick count.
struct Expected {
    std::int64_t delaySeconds;
    const char* title;
    const char* text;
};
// Listed from the soonest to the latest, since the first test compares this table with the pending
// schedule index by index.
const Expected kReminders[] = {
    {6 * 3600, "Thanks for Downloading", "Keep supporting us. Click Here to Play"},
    {1 * 86400, "Hagwen's Call", "Escape from the hagwen's house. Click Here to Play"},
    {3 * 86400, "Hagwen's Call", "Escape from the hagwen's house. Click Here to Play"},
    {5 * 86400, "Hagwen's Call", "Escape from the hagwen's house. Click Here to Play"},
    {7 * 86400, "Hagwen's Call", "Escape from the hagwen's house. Click Here to Play"},
    {9 * 86400, "Hagwen's Call", "Escape from the hagwen's house. Click Here to Play"},
};

// Each test starts from a finished first launch at the Installed moment: SetUp ends with Launch().
// Calling Launch() again plays a restart over the same data folder, and time passes only through
// clock.Advance().
class MyNotificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(false);
        game::RegisterGameTypes();
        ASSERT_TRUE(engine::Application::SetPersistentDataPath(dir.Path()));
        SaveData::Instance = SaveData();
        Launch();
    }
    void TearDown() override {
        // The world goes first, so its notification system is gone before the schedule is closed
        // and the backend taken away.
        world.reset();
        LocalNotifications::Schedule().Open("");
        LocalNotifications::SetBackend(nullptr);
        SaveData::Instance = SaveData();
        engine::Log::SetConsole(true);
    }

    // A new process: the schedule read from the data folder, a scene with the
    // reminders component, one frame.
    void Launch() {
        world.reset();
        // The in-memory record is wiped as a process exit would do, so a restart can learn of
        // earlier ones only from the data folder.
        SaveData::Instance = SaveData();
        LocalNotifications::Open(dir.Path(), /*headless=*/true);
        // Taken anew after each Open: the tests expect every launch to begin with an empty list of
        // shown reminders. The cast relies on the headless backend being the recording one.
        shown = &static_cast<engine::RecordingNotificationBackend&>(LocalNotifications::Backend());
        world = std::make_unique<engine::World>();
        world->AddSystem(std::make_unique<engine::NotificationSystem>());
        world->CreateObject("Notifications")->AddComponent<MyNotification>();
        world->Tick(1.0f / 60);
    }
    const std::vector<engine::ScheduledNotification>& Pending() const {
        return LocalNotifications::Schedule().Pending();
    }
    std::vector<std::string> ShownTitles() const {
        std::vector<std::string> out;
        for (const auto& s : shown->shown) out.push_back(s.notification.title);
        return out;
    }

    testing_support::TempDir dir;
    // The local offset of one hour differs from UTC on purpose to the checks: due times are
    // compared with Installed itself, so scheduling by local time would be an hour out.
    engine::ManualClock clock{Installed, 3600 * TicksPerSecond};
    engine::ScopedClock useClock{clock};
    std::unique_ptr<engine::World> world;
    engine::RecordingNotificationBackend* shown = nullptr;
    engine::LogCapture log;
};

TEST_F(MyNotificationTest, FirstStartSchedulesTheSixRemindersAndMarksTheSave) {
    ASSERT_EQ(Pending().size(), std::size(kReminders));
    for (std::size_t i = 0; i < std::size(kReminders); ++i) {
        SCOPED_TRACE(i);
        const auto& p = Pending()[i];
        EXPECT_EQ(p.dueUtcTicks, Installed + kReminders[i].delaySeconds * TicksPerSecond);
        EXPECT_EQ(p.notification.title, kReminders[i].title);
        EXPECT_EQ(p.notification.text, kReminders[i].text);
        EXPECT_EQ(p.notification.smallIcon, "bell");
        EXPECT_EQ(p.notification.largeIcon, "app_icon");
        EXPECT_EQ(p.notification.smallIconColor, (engine::Color{0, 0.6f, 1, 1}));
    }
    EXPECT_TRUE(SaveData::Instance.Notified);
    // Dropping the record and loading it again proves the mark reached the disk, not just memory.
    SaveData::Instance = SaveData();
    SaveLoad::LoadProgress();
    EXPECT_TRUE(SaveData::Instance.Notified);
    EXPECT_TRUE(shown->shown.empty());
}

TEST_F(MyNotificationTest, LaterStartsScheduleNothingAndTheScheduleSurvives) {
    // Plain auto copies the list; a reference would follow the live schedule and the comparison
    // below would prove nothing.
    const auto first = Pending();
    // With an hour gone, rescheduling would give later due times, so equality also rules out a
    // silent replacement.
    clock.Advance(3600);
    Launch();
    Launch();
    EXPECT_EQ(Pending(), first);
}

TEST_F(MyNotificationTest, AResetRecordSchedulesThemAgainInPlaceOfTheOldOnes) {
    clock.Advance(3600);
    // Only the save record is deleted here; the count of six rather than twelve shows the new set
    // took the old one's place. The first is now due 1 + 6 = 7 hours after Installed.
    SaveLoad::DeleteProgress();
    Launch();
    ASSERT_EQ(Pending().size(), std::size(kReminders));
    EXPECT_EQ(Pending()[0].dueUtcTicks, Installed + 3600 * TicksPerSecond + 6 * 3600 * TicksPerSecond);
}

TEST_F(MyNotificationTest, ADueReminderIsShownOnceWhileTheGameRuns) {
    clock.Advance(6 * 3600 - 1);
    // These frames add up to two seconds, more than the one second left, so a due check that
    // counted frame time instead of the clock would fail here.
    for (int i = 0; i < 120; ++i) world->Tick(1.0f / 60);
    EXPECT_TRUE(shown->shown.empty());
    clock.Advance(1);
    for (int i = 0; i < 300; ++i) world->Tick(1.0f / 60);
    EXPECT_EQ(ShownTitles(), (std::vector<std::string>{"Thanks for Downloading"}));
    EXPECT_EQ(Pending().size(), 5u);

    Launch();
    EXPECT_TRUE(shown->shown.empty());
}

TEST_F(MyNotificationTest, RemindersThatFellDueWhileClosedAreShownOnceAtTheNextStart) {
    world.reset();
    // Four days pass the delays of 6 hours, 1 day and 3 days, leaving those of 5, 7 and 9.
    clock.Advance(4 * 86400);  // closed for four days
    Launch();
    EXPECT_EQ(ShownTitles(), (std::vector<std::string>{"Thanks for Downloading", "Hagwen's Call", "Hagwen's Call"}));
    EXPECT_EQ(Pending().size(), 3u);

    Launch();
    EXPECT_TRUE(shown->shown.empty());
    // 4 + 6 = 10 days since Installed, past the last delay of 9.
    clock.Advance(6 * 86400);
    Launch();
    EXPECT_EQ(shown->shown.size(), 3u);
    EXPECT_TRUE(Pending().empty());
}

}  // namespace
