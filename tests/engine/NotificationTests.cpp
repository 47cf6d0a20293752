// Local notifications: the schedule file, delivery of what falls due (while running or
// while closed), the frame system that checks, and libnotify without a desktop.
#include "engine/core/World.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/services/notifications/LibnotifyBackend.h"
#include "engine/services/notifications/LocalNotifications.h"
#include "engine/services/notifications/NotificationSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <optional>

namespace engine {
namespace {

using testing_support::TempDir;

// 2026-12-23 06:00:00 UTC.
constexpr std::int64_t Start = 639336024000000000;

// Text is derived from the title and the other fields are fixed, so two calls with the same title
// give equal notifications and a test can compare a delivered one whole with a fresh Note.
Notification Note(const std::string& title) {
    Notification n;
    n.title = title;
    n.text = title + " text";
    n.smallIcon = "bell";
    n.largeIcon = "app_icon";
    n.smallIconColor = Color{0, 0.6f, 1, 1};
    return n;
}

// Keeps the list's order, so one comparison with the expected titles checks content, count and
// sequence together.
std::vector<std::string> Titles(const std::vector<ScheduledNotification>& list) {
    std::vector<std::string> out;
    for (const auto& s : list) out.push_back(s.notification.title);
    return out;
}

// Gives each test its own folder, a clock that stands still until the test advances it, and a
// backend that records instead of showing. Nothing falls due by real time passing, which is what
// makes the exact tick counts below possible.
class NotificationScheduleTest : public ::testing::Test {
protected:
    // Several tests provoke warnings on purpose; they are read through LogCapture, so the console
    // is switched off to keep them out of the test output, and on again in TearDown.
    void SetUp() override { Log::SetConsole(false); }
    void TearDown() override { Log::SetConsole(true); }

    std::string Path() const { return dir.File("notifications.json"); }
    // What a new process finds.
    NotificationSchedule Reopened() const {
        // A fresh object has nothing but the file to go by, so whatever the returned schedule
        // holds was really written to disk and not just kept in memory by the schedule under test.
        NotificationSchedule s;
        s.Open(Path());
        return s;
    }

    TempDir dir;
    ManualClock clock{Start, 3600 * TicksPerSecond};
    // Has to come after clock: members are built in declaration order and destroyed in reverse, so
    // the clock it was given exists for as long as this does.
    ScopedClock useClock{clock};
    RecordingNotificationBackend shown;
    LogCapture log;
};

TEST_F(NotificationScheduleTest, ScheduleIsKeptInTheDataFolderAndSurvivesARestart) {
    NotificationSchedule s;
    s.Open(Path());
    EXPECT_TRUE(s.Pending().empty());
    // In an empty folder the numbers begin at 1. The later one is scheduled first, so the order
    // checked below can't be mere insertion order.
    EXPECT_EQ(s.Schedule(Note("later"), 7200), 1);
    EXPECT_EQ(s.Schedule(Note("sooner"), 60.5), 2);

    // Ordered by due time; due = now + delay in UTC ticks.
    EXPECT_EQ(Titles(s.Pending()), (std::vector<std::string>{"sooner", "later"}));
    // 605 * TicksPerSecond / 10 is 60.5 seconds in whole ticks. Multiplying before dividing keeps
    // it in integers, so the half second is compared exactly and must not be lost to rounding.
    EXPECT_EQ(s.Pending()[0].dueUtcTicks, Start + 605 * TicksPerSecond / 10);
    EXPECT_EQ(s.Pending()[1].dueUtcTicks, Start + 7200 * TicksPerSecond);

    // Compares the whole entries, ids and due times included, between the schedule that wrote the
    // file and one that has just read it.
    const NotificationSchedule again = Reopened();
    EXPECT_EQ(again.Pending(), s.Pending());
    // Numbers keep counting up in the same folder.
    NotificationSchedule third = Reopened();
    EXPECT_EQ(third.Schedule(Note("third"), 1), 3);

    // Cancelling has to reach the file as well: the reader on the next line is a new object and
    // would find all three entries again if just the memory had been cleared.
    third.CancelAll();
    EXPECT_TRUE(Reopened().Pending().empty());
}

TEST_F(NotificationScheduleTest, ADueNotificationIsShownOnceAndTheRestWait) {
    NotificationSchedule s;
    s.Open(Path());
    s.Schedule(Note("six hours"), 21600);
    s.Schedule(Note("one day"), 86400);

    EXPECT_EQ(s.DeliverDue(shown), 0);
    // One second short of the six hours, to pin the edge from below; the single second after it
    // lands on the due tick itself, which already counts as due.
    clock.Advance(21599);
    EXPECT_EQ(s.DeliverDue(shown), 0);
    clock.Advance(1);  // exactly due
    EXPECT_EQ(s.DeliverDue(shown), 1);
    EXPECT_EQ(s.DeliverDue(shown), 0);
    // Fatal on purpose, since the next line indexes the first element.
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].notification, Note("six hours"));
    EXPECT_EQ(log.Count(LogLevel::Info, "Notification \"six hours\" shown"), 1);

    // The file no longer holds it: a restart does not show it again.
    EXPECT_EQ(Titles(Reopened().Pending()), (std::vector<std::string>{"one day"}));
}

TEST_F(NotificationScheduleTest, WhatFellDueWhileClosedIsShownAtTheNextStartInOrder) {
    {
        // The inner scope ends the schedule's life before the clock moves, as closing the game
        // would. The entries go in out of due order, so the delivery order checked below has to
        // come from their due times.
        NotificationSchedule s;
        s.Open(Path());
        s.Schedule(Note("one day"), 86400);
        s.Schedule(Note("six hours"), 21600);
        s.Schedule(Note("three days"), 259200);
    }
    // Two days are 172800 s: past 21600 and 86400 but short of 259200, so two of the three entries
    // are due and the last must stay pending.
    clock.Advance(2 * 86400);  // closed for two days
    NotificationSchedule s = Reopened();
    EXPECT_EQ(s.DeliverDue(shown), 2);
    EXPECT_EQ(Titles(shown.shown), (std::vector<std::string>{"six hours", "one day"}));

    // A new recorder and a new reader of the file: had the first delivery not been written back,
    // the two shown entries would come up again here.
    RecordingNotificationBackend next;
    NotificationSchedule later = Reopened();
    EXPECT_EQ(later.DeliverDue(next), 0);
    EXPECT_EQ(Titles(later.Pending()), (std::vector<std::string>{"three days"}));
}

// The file may hold any number up to the int range's top (numbers wrap there); reading
// one at the top must not step past it.
TEST_F(NotificationScheduleTest, AFileHoldingTheHighestNumberStillGivesValidNewOnes) {
    // The text has no "nextId", so the next number has to be worked out from the entries. Adding
    // one to 2147483647 would overflow a signed int, which is undefined behaviour. The due time
    // lies far in the past, but the entry stays pending because nothing asks for delivery.
    ASSERT_TRUE(Files::WriteAtomic(Path(), R"({"pending": [
        {"id": 2147483647, "dueUtcTicks": 1, "title": "top", "text": "t", "smallIcon": "s", "largeIcon": "l",
         "smallIconColor": [0, 0.6, 1, 1]}]})"));
    NotificationSchedule s = Reopened();
    ASSERT_EQ(Titles(s.Pending()), (std::vector<std::string>{"top"}));
    const int id = s.Schedule(Note("new"), 1);
    // Pins what callers depend on, a positive number that differs from the one still held, and
    // leaves open which number it is. After it, counting goes on by one as usual.
    EXPECT_GE(id, 1);
    EXPECT_NE(id, 2147483647);
    EXPECT_EQ(s.Schedule(Note("newer"), 1), id + 1);
}

TEST_F(NotificationScheduleTest, OneThatCannotBeShownIsLoggedAndDropped) {
    NotificationSchedule s;
    s.Open(Path());
    s.Schedule(Note("reminder"), 10);
    clock.Advance(10);
    shown.failWith = true;
    // The return value counts what was shown, so a refused notification adds nothing. Its entry
    // leaves both the memory and the file all the same; kept, it would be due again at each later
    // check and fail with a new warning.
    EXPECT_EQ(s.DeliverDue(shown), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Notification \"reminder\" not shown: "));
    EXPECT_TRUE(s.Pending().empty());
    EXPECT_TRUE(Reopened().Pending().empty());
}

TEST_F(NotificationScheduleTest, DamagedFilesStartEmptyOrLoseOnlyTheirBadEntries) {
    // `kept` lists the titles that must survive the damage, and `warning` is the part of the log
    // message that tells a whole file given up from a single entry skipped.
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::string> kept;
        const char* warning;
    };
    // The first three are unusable as a whole: text cut off in the middle, an object without
    // "pending", and a list where an object belongs. In the fourth the frame is sound, so just two
    // entries go, one with words in place of ticks and one without its colour.
    const Case cases[] = {
        {"not JSON", "{\"pending\": [", {}, "is not valid, starting empty"},
        {"no list", "{\"nextId\": 3}", {}, "is not valid, starting empty"},
        {"wrong kind", "[1, 2]", {}, "is not valid, starting empty"},
        {"one bad entry",
         R"({"nextId": 5, "pending": [
              {"id": 4, "dueUtcTicks": 1, "title": "good", "text": "t", "smallIcon": "s", "largeIcon": "l",
               "smallIconColor": [0, 0.6, 1, 1]},
              {"id": 2, "dueUtcTicks": "soon", "title": "bad", "text": "t", "smallIcon": "s", "largeIcon": "l",
               "smallIconColor": [0, 0.6, 1, 1]},
              {"id": 3, "dueUtcTicks": 1, "title": "no colour", "text": "t", "smallIcon": "s", "largeIcon": "l"}]})",
         {"good"},
         "skipping an entry that is not a notification"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a warning left by the case before could satisfy the check for this one.
        log.Clear();
        ASSERT_TRUE(Files::WriteAtomic(Path(), c.text));
        NotificationSchedule s = Reopened();
        EXPECT_EQ(Titles(s.Pending()), c.kept);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning));
        // New numbers never reuse one still in the schedule.
        const int id = s.Schedule(Note("new"), 1);
        for (const auto& p : s.Pending()) {
            // The entry just added carries the new number itself, so it is left out of the
            // comparison by its title.
            if (p.notification.title != "new") {
                EXPECT_NE(p.id, id);
            }
        }
        // The damaged file is replaced by a valid one at the first change.
        const auto json = nlohmann::json::parse(*Files::ReadAll(Path()));
        // The survivors plus the new entry: 1 for the three unusable files, 2 for the last. The
        // parse before it throws on invalid JSON, so a file left damaged fails the test too.
        EXPECT_EQ(json["pending"].size(), c.kept.size() + 1);
    }
}

TEST_F(NotificationScheduleTest, SystemChecksOnTheFirstFrameAndThenEverySecond) {
    LocalNotifications::SetBackend(std::make_unique<RecordingNotificationBackend>());
    // The cast holds because the line above installed exactly this type. The reference dies with
    // the backend, so it must not be used after the SetBackend(nullptr) at the end.
    auto& recorded = static_cast<RecordingNotificationBackend&>(LocalNotifications::Backend());
    LocalNotifications::Schedule().Open(Path());
    LocalNotifications::CancelAll();
    // A delay of 0 is due at once, yet it is expected on screen after the first frame, since the
    // system does the checking.
    LocalNotifications::Send(Note("overdue"), 0);
    LocalNotifications::Send(Note("in five seconds"), 5);

    World world;
    world.AddSystem(std::make_unique<NotificationSystem>());
    world.Tick(0.25f);
    EXPECT_EQ(Titles(recorded.shown), (std::vector<std::string>{"overdue"}));

    // Two times are at work: the clock decides what is due, while the summed frame time decides
    // when the system looks. The entry is due from here on but waits until four frames of 0.25 s
    // have made up a second; 0.25 is exact in binary, so the sum is too.
    clock.Advance(5);
    world.Tick(0.25f);
    world.Tick(0.25f);
    world.Tick(0.25f);  // 0.75 s of frames since the last check: not yet
    EXPECT_EQ(recorded.shown.size(), 1u);
    world.Tick(0.25f);  // a second since the last check
    EXPECT_EQ(Titles(recorded.shown), (std::vector<std::string>{"overdue", "in five seconds"}));
    // Another 2.5 s of frames bring further checks, and none of them may show either notification
    // again.
    for (int i = 0; i < 10; ++i) world.Tick(0.25f);
    EXPECT_EQ(recorded.shown.size(), 2u);

    // Schedule and backend belong to the whole process and outlive the test, so the schedule is
    // turned away from this folder and the recorder taken out before other tests run.
    LocalNotifications::Schedule().Open("");
    LocalNotifications::SetBackend(nullptr);
}

// Without a session bus (or without a notification service on it) libnotify cannot
// show anything: the backend says so quickly instead of hanging the frame.
TEST(LibnotifyBackendTest, WithoutANotificationServiceItAnswersNotShown) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* display = std::getenv("DISPLAY");
    // Copied into strings because setenv and unsetenv may invalidate the pointers getenv returned.
    // An unset variable is kept apart from an empty one, so that it can be unset again afterwards.
    const std::optional<std::string> savedBus = bus ? std::optional<std::string>(bus) : std::nullopt;
    const std::optional<std::string> savedDisplay = display ? std::optional<std::string>(display) : std::nullopt;
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/wronghouse-test-bus", 1);
    unsetenv("DISPLAY");

    TempDir icons;
    LibnotifyBackend backend("Wrong House test", icons.Path());
    ScheduledNotification n{1, Note("reminder"), 0};
    std::string error;
    // steady_clock, because a change of the system time must not disturb the measurement.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(backend.Show(n, &error));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_FALSE(error.empty());

    // The environment is shared with the tests that follow. The checks above are non-fatal, so a
    // failing one still gets here and the values are put back.
    if (savedBus)
        setenv("DBUS_SESSION_BUS_ADDRESS", savedBus->c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (savedDisplay) setenv("DISPLAY", savedDisplay->c_str(), 1);
}

// Answers like the user's session manager would, and keeps every command it was given.
class FakeSession : public CommandRunner {
public:
    explicit FakeSession(std::string state, int scheduleExit = 0) : state_(std::move(state)), scheduleExit_(scheduleExit) {}
    // Needs at least one argument, as argv[0] is read. An empty state stands for a manager that
    // did not answer: exit code -1, as the real runner reports for a killed program. Otherwise the
    // state comes back with a newline, as a command line tool prints it. Just systemd-run can be
    // refused, through scheduleExit_.
    CommandResult Run(const std::vector<std::string>& argv, int timeoutMs) override {
        commands.push_back(argv);
        EXPECT_GT(timeoutMs, 0);
        EXPECT_LE(timeoutMs, 3000) << "never blocks the frame for long";
        if (argv.size() > 2 && argv[2] == "is-system-running") return {state_.empty() ? -1 : 0, state_ + "\n"};
        if (argv[0] == "systemd-run") return {scheduleExit_, ""};
        return {0, ""};
    }
    std::vector<std::vector<std::string>> commands;

private:
    std::string state_;
    int scheduleExit_;
};

class SessionRemindersTest : public NotificationScheduleTest {
protected:
    // Undoes what OpenWith and the tests set process-wide, before the base class finishes and the
    // temporary folder goes away with the fixture.
    void TearDown() override {
        LocalNotifications::SetSession(nullptr);
        LocalNotifications::Schedule().Open("");
        LocalNotifications::SetBackend(nullptr);
        NotificationScheduleTest::TearDown();
    }
    // A windowed start on this data folder, with this session manager.
    void OpenWith(std::shared_ptr<FakeSession> session) {
        // The caller passes a copy of its shared pointer and keeps its own, so it can still read
        // the recorded commands after the hand-over.
        LocalNotifications::Open(dir.Path(), false, std::move(session));
    }
};

TEST_F(SessionRemindersTest, EachReminderBecomesATimerOfOursThatShowsItThroughTheNotificationService) {
    auto session = std::make_shared<FakeSession>("running");
    OpenWith(session);
    ASSERT_NE(LocalNotifications::Session(), nullptr);
    Notification hagwen = Note("Hagwen's Call");
    // An apostrophe, double quotes and a dollar sign, because each fares differently on its way
    // through the timer's command line into the notification call.
    hagwen.text = "Escape from the hagwen's house. Click \"Here\" to Play $HOME";
    hagwen.largeIcon = "no_such_icon";
    const int id = LocalNotifications::Send(hagwen, 86400);
    EXPECT_TRUE(LocalNotifications::Schedule().Pending().empty()) << "the session manager shows it, the game does not";
    EXPECT_TRUE(Reopened().Pending().empty());

    // Start + 1 day, UTC.
    const std::vector<std::string> schedule = {
        "systemd-run", "--user", "--quiet", "--collect", "--unit=wronghouse-reminder-" + std::to_string(id),
        "--on-calendar=2026-12-24 06:00:00 UTC", "--timer-property=AccuracySec=1s", "--",
        "gdbus", "call", "--session", "--dest=org.freedesktop.Notifications",
        "--object-path=/org/freedesktop/Notifications", "--method=org.freedesktop.Notifications.Notify",
        "\"Wrong House\"", "uint32 0", "\"\"", "\"Hagwen's Call\"",
        "\"Escape from the hagwen's house. Click \\\"Here\\\" to Play $$HOME\"", "@as []", "@a{sv} {}", "int32 -1"};
    // Two so far: the question asked on opening and the timer set by Send. Fatal, since the lines
    // below index into the list.
    ASSERT_EQ(session->commands.size(), 2u);
    EXPECT_EQ(session->commands[0], (std::vector<std::string>{"systemctl", "--user", "is-system-running"}));
    // The text reaches gdbus as a quoted literal, so inner quotes gain a backslash while the
    // apostrophe stays. `$HOME` becomes `$$HOME` because systemd expands variables in a command
    // line and reads a doubled dollar as a plain one.
    EXPECT_EQ(session->commands[1], schedule);

    LocalNotifications::CancelAll();
    ASSERT_EQ(session->commands.size(), 3u);
    // One stop with a pattern covers the timers whatever their numbers, so no list of ids is
    // needed to cancel them.
    EXPECT_EQ(session->commands[2], (std::vector<std::string>{"systemctl", "--user", "stop", "wronghouse-reminder-*.timer"}));
}

// Where no session manager answers (CI, containers, a bare console), or one refuses a timer,
// the reminder stays with the game, which shows it while it runs or at the next start.
TEST_F(SessionRemindersTest, WithoutAnAnsweringSessionManagerTheGameKeepsItsReminders) {
    // `session` says whether the manager is kept after its answer. It is separate from
    // scheduleExit because a manager can be accepted and still refuse a timer.
    struct Case {
        const char* name;
        std::string state;
        int scheduleExit;
        bool session;
    };
    const std::vector<Case> cases = {
        {"no manager", "offline", 0, false},
        {"no answer in time", "", 0, false},
        {"a manager that is stopping", "stopping", 0, false},
        {"a degraded manager runs timers", "degraded", 0, true},
        {"a timer refused", "running", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = std::make_shared<FakeSession>(c.state, c.scheduleExit);
        OpenWith(session);
        // The cases share one folder, so a reminder kept by the case before would still be in the
        // file and spoil the count below.
        LocalNotifications::CancelAll();
        EXPECT_EQ(LocalNotifications::Session() != nullptr, c.session);
        LocalNotifications::Send(Note("Thanks for Downloading"), 21600);
        const bool handedOver = c.session && c.scheduleExit == 0;
        EXPECT_EQ(Reopened().Pending().size(), handedOver ? 0u : 1u);
        if (!c.session) {
            // CancelAll and Send both ran by now, so a single recorded command shows that neither
            // of them went to a manager that had been turned down.
            EXPECT_EQ(session->commands.size(), 1u) << "only the question";
        }
    }
    // And the game shows it when it falls due.
    LocalNotifications::SetBackend(std::make_unique<RecordingNotificationBackend>());
    // Just the last case's reminder, the one with the refused timer, is still in the schedule; the
    // earlier ones were cancelled at the start of each following case. Hence one delivery.
    clock.Advance(21600);
    EXPECT_EQ(LocalNotifications::DeliverDue(), 1);
}

// The real process runner: an argument vector reaches the program unchanged (no shell), its
// output comes back, and one that overstays is killed.
TEST(ProcessRunnerTest, RunsAnArgumentVectorWithoutAShellAndKillsWhatOverstays) {
    ProcessRunner runner;
    // printf repeats its format for each argument, so the bars mark where one ends. A shell would
    // have split "a b", replaced $HOME and run what follows the semicolon.
    const CommandResult echo = runner.Run({"printf", "%s|", "a b", "$HOME", "; rm -rf /"}, 2000);
    EXPECT_EQ(echo.exitCode, 0);
    EXPECT_EQ(echo.output, "a b|$HOME|; rm -rf /|");
    EXPECT_EQ(runner.Run({"false"}, 2000).exitCode, 1);
    // -1 means the program gave no exit code of its own, here because it could not be started and
    // below because it was killed; the 1 from `false` is the program's own answer.
    EXPECT_EQ(runner.Run({"no-such-program-of-ours"}, 2000).exitCode, -1);
    const auto start = std::chrono::steady_clock::now();
    // Sleeping for 5 s against a limit of 100 ms: returning within two seconds shows the child was
    // ended and not waited for.
    EXPECT_EQ(runner.Run({"sleep", "5"}, 100).exitCode, -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace engine
