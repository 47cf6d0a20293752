// The screenshot rig's numbering and movement, and the frame-rate display's colours and
// switching, run headless: captures are requests the test reads back.
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/render/ScreenCapture.h"
#include "game/GameTypes.h"
#include "game/frontend/EasyFramerateCounter.h"
#include "game/frontend/TakeScreenshot.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

using engine::Key;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Holds the given keys on the frames asked for (frame numbers count from 1).
class KeyPlan : public engine::InputSource {
public:
    // A frame without an entry has no keys held, so a test lists just the frames where something
    // is down.
    std::map<std::uint64_t, std::set<Key>> held;
    std::uint64_t frame = 0;
    void Poll(const engine::World&, double, engine::InputState& state) override {
        // Counting before the lookup makes the first poll frame 1, which is the numbering the
        // tests use for their presses.
        ++frame;
        // The subscript adds an empty set for an unplanned frame, so a key planned for frame 2
        // alone is up again on frame 3 without an explicit release.
        const auto& now = held[frame];
        // Every key is written on every poll. Setting just the held ones could leave a key from
        // the frame before looking pressed, and the release edge would be lost.
        for (std::size_t i = 0; i < engine::KeyCount; ++i) {
            const Key k = static_cast<Key>(i);
            state.SetKey(k, now.count(k) > 0);
        }
    }
};

class DeveloperAids : public testing::Test {
protected:
    // Preferences and capture requests are static and outlive a single world, so both are emptied
    // before and after each test. Otherwise a stored number or an unread capture would leak into
    // the next test.
    void SetUp() override {
        engine::Log::SetConsole(false);
        game::RegisterGameTypes();
        engine::PlayerPrefs::Store().Open(dir.File("prefs.json"));
        engine::PlayerPrefs::DeleteAll();
        engine::ScreenCapture::TakeRequests();
    }
    void TearDown() override {
        engine::ScreenCapture::TakeRequests();
        engine::PlayerPrefs::DeleteAll();
        engine::Log::SetConsole(true);
    }

    // One run of the game: a world with a rig, `frames` frames, then quit.
    std::vector<engine::CaptureRequest> Run(std::uint64_t frames, std::set<std::uint64_t> pressL,
                                            std::function<void(TakeScreenshot&)> setup = {}) {
        // Each run builds its own world, so the stored preferences are what carries the numbering
        // from one run to the next.
        engine::World world;
        auto* input = world.AddSystem(std::make_unique<engine::InputSystem>());
        auto plan = std::make_unique<KeyPlan>();
        // A press is a frame with L held after one without.
        for (auto f : pressL) plan->held[f].insert(Key::L);
        // The plan must be filled before this move, because the local pointer is empty afterwards.
        input->SetSource(std::move(plan));
        auto* rig = world.CreateObject("Rig")->AddComponent<TakeScreenshot>();
        // The path is set before the first tick because the rig makes its folder when it starts.
        rig->customPath = dir.Path() + "/shots/";
        // The hook runs after the defaults and before the first tick, so it can override any field
        // the rig reads at start. A default-constructed function tests false and is skipped.
        if (setup) setup(*rig);
        for (std::uint64_t i = 0; i < frames; ++i) world.Tick(1 / 60.f);
        world.Quit();
        return engine::ScreenCapture::TakeRequests();
    }

    // GoogleTest builds a new fixture for each test, so each gets its own folder. As a member it
    // is destroyed after TearDown has finished with the preferences file.
    testing_support::TempDir dir;
};

TEST_F(DeveloperAids, NumberingStartsAtOneAndCarriesOverARestart) {
    LogCapture log;
    // The presses have unheld frames between them, so they count as three separate ones and give
    // three captures.
    auto first = Run(10, {2, 5, 8});
    ASSERT_EQ(first.size(), 3u);
    const std::string folder = dir.Path() + "/shots/";
    EXPECT_EQ(first[0].path, folder + "Screenshot_1.png");
    EXPECT_EQ(first[0].superSize, 3);
    EXPECT_EQ(first[2].path, folder + "Screenshot_3.png");
    // The message names the folder and the numbered image without its extension, and it is logged
    // at warning level.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Screenshot saved: " + folder + " --- Screenshot_1"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Screenshot saved: " + folder + " --- Screenshot_3"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << "the capture folder is made at start";

    // Written to disk at quit and read back by the next run.
    ASSERT_TRUE(engine::PlayerPrefs::Save());
    engine::PlayerPrefs::Store().Open(dir.File("prefs.json"));
    // The first run used numbers 1 to 3, so the stored next number is 4 and this single press must
    // produce Screenshot_4.
    auto second = Run(3, {2});
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].path, folder + "Screenshot_4.png");
}

TEST_F(DeveloperAids, ResetIndexRestartsTheNumberingAtEveryStart) {
    auto set = [](TakeScreenshot& t) {
        t.resetIndex = true;
        t.imageName = "Shot";
        t.resolution = 1;
    };
    // This run takes Shot1 and Shot2. Without the reset the next run would carry on at Shot3, so
    // finding Shot1 there shows that the index was restarted.
    Run(5, {2, 4}, set);
    auto again = Run(3, {2}, set);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].path, dir.Path() + "/shots/Shot1.png");
    EXPECT_EQ(again[0].superSize, 1);
}

// A negative number is replaced by 1 with a warning. Zero also becomes 1 but silently, and
// positive numbers are used as they stand, up to the largest int.
TEST_F(DeveloperAids, AStoredNumberBelowOneRestartsAtOne) {
    struct Case {
        int stored;
        const char* first;
        bool warned;
    };
    for (const Case& c : {Case{-5, "Screenshot_1.png", true}, Case{INT_MIN, "Screenshot_1.png", true},
                          Case{0, "Screenshot_1.png", false}, Case{7, "Screenshot_7.png", false},
                          Case{INT_MAX, "Screenshot_2147483647.png", false}}) {
        SCOPED_TRACE(c.stored);
        engine::PlayerPrefs::SetInt("ScreenshotIndex", c.stored);
        // A fresh capture for each case keeps a warning from an earlier stored value out of this
        // one's check.
        LogCapture log;
        auto shots = Run(3, {2});
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].path, dir.Path() + "/shots/" + c.first);
        EXPECT_EQ(log.Contains(LogLevel::Warning, "\"ScreenshotIndex\" holds"), c.warned);
        // The shot leaves the next number behind: at least 2 after a start at 1. For INT_MAX the
        // check also rules out an increment that wraps round to a negative number.
        EXPECT_GE(engine::PlayerPrefs::GetInt("ScreenshotIndex"), 2);
    }
}

TEST_F(DeveloperAids, HeldKeyCapturesOnlyOnTheFrameItGoesDown) {
    // Four held frames make one press, since frames 3 to 5 follow a frame where the key was
    // already down.
    auto shots = Run(6, {2, 3, 4, 5});
    EXPECT_EQ(shots.size(), 1u);
}

TEST_F(DeveloperAids, RigMovesAlongItsOwnAxesOnlyWhenControlable) {
    // Shift multiplies forward and backward movement by four, from 2 to 8 units in the second, and
    // leaves sideways movement alone. With A and D both down the rig goes left.
    struct Case {
        const char* name;
        std::set<Key> keys;
        bool controlable;
        engine::Vec3 expected;  // after one second at moveSpeed 2, rig turned 90 degrees about Y
    };
    // Turned to face +X: its forward is world +X, its right is world -Z.
    const Case cases[] = {
        {"W", {Key::W}, true, {2, 0, 0}},
        {"W with Shift", {Key::W, Key::LeftShift}, true, {8, 0, 0}},
        {"S with Shift", {Key::S, Key::LeftShift}, true, {-8, 0, 0}},
        {"D", {Key::D}, true, {0, 0, -2}},
        {"A beats D", {Key::A, Key::D}, true, {0, 0, 2}},
        {"A ignores Shift", {Key::A, Key::LeftShift}, true, {0, 0, 2}},
        {"not controlable", {Key::W}, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        auto* input = world.AddSystem(std::make_unique<engine::InputSystem>());
        auto plan = std::make_unique<KeyPlan>();
        // The keys stay down for all 50 frames of 0.02 s, which add up to the one second the
        // expected positions assume.
        for (std::uint64_t f = 1; f <= 50; ++f) plan->held[f] = c.keys;
        input->SetSource(std::move(plan));
        auto* obj = world.CreateObject("Rig");
        obj->GetTransform().SetEulerAngles({0, 90, 0});
        auto* rig = obj->AddComponent<TakeScreenshot>();
        rig->customPath = "";
        rig->controlable = c.controlable;
        rig->moveSpeed = 2;
        for (int i = 0; i < 50; ++i) world.Tick(0.02f);
        const engine::Vec3 p = obj->GetTransform().Position();
        // The position is the sum of fifty float steps, so it is compared with a small tolerance
        // instead of exactly.
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-3f);
    }
}

// Each threshold belongs to the better colour: 45 is still green and 44 is yellow, 25 is still
// yellow and 24 is red.
TEST(FramerateColours, ThresholdsAt45And25) {
    const std::pair<int, const char*> cases[] = {
        {120, "<color=#37e801>"}, {45, "<color=#37e801>"}, {44, "<color=#e8da01>"},
        {25, "<color=#e8da01>"},  {24, "<color=#e80101>"}, {0, "<color=#e80101>"},
    };
    for (auto [fps, tag] : cases) EXPECT_STREQ(EasyFramerateCounter::ColorTag(fps), tag) << fps << " fps";
}

class FramerateDisplay : public testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameTypes();
        input = world.AddSystem(std::make_unique<engine::InputSystem>());
        auto p = std::make_unique<KeyPlan>();
        // The input system takes ownership on the next line. The raw pointer is kept so that a
        // test can add key frames while the world is already running.
        plan = p.get();
        input->SetSource(std::move(p));
        auto* holder = world.CreateObject("Fps");
        text = holder->AddComponent<engine::Text>();
        counter = holder->AddComponent<EasyFramerateCounter>();
        counter->FramerateCounterText = text;
        counter->keyCode = Key::F3;
    }
    // The pointers below don't own anything: the world and its input system hold the objects, so
    // they are valid as long as this member is.
    engine::World world;
    engine::InputSystem* input = nullptr;
    KeyPlan* plan = nullptr;
    engine::Text* text = nullptr;
    EasyFramerateCounter* counter = nullptr;
};

TEST_F(FramerateDisplay, SmoothedRateSettlesOnTheFrameRateWithItsColour) {
    // With both description blocks off the text is the rate line alone, which allows an exact
    // comparison.
    counter->PcSpecs = false;
    counter->QualitySpecs = false;
    for (int i = 0; i < 200; ++i) world.Tick(1 / 30.f);
    // The smoothing approaches 1/30 s from below, so the truncated rate is 30.
    EXPECT_EQ(text->text, "FPS: <color=#e8da01>30</color>");
    // The same counter now gets slower frames, so the smoothed value has to leave 30 and settle at
    // 20, crossing the threshold at 25 from yellow to red.
    for (int i = 0; i < 200; ++i) world.Tick(1 / 20.f);
    EXPECT_EQ(text->text, "FPS: <color=#e80101>20</color>");
}

TEST_F(FramerateDisplay, DescriptionsComeBeforeTheRate) {
    world.Tick(1 / 60.f);
    const std::string& t = text->text;
    // Searching backwards from position 0 can match at the very start only, so this is a prefix
    // test.
    EXPECT_EQ(t.rfind("CPU: ", 0), 0u) << t;
    EXPECT_NE(t.find(" cores \nRAM: "), std::string::npos) << t;
    EXPECT_NE(t.find(" MB\nGPU: "), std::string::npos) << t;
    EXPECT_NE(t.find(" VRAM :"), std::string::npos) << t;
    EXPECT_NE(t.find("\n\nQuality Settings: "), std::string::npos) << t;
    EXPECT_NE(t.find("\nDisplay: "), std::string::npos) << t;
    // The pattern spans the end of the display line and the start of the rate, which pins their
    // order as well as their presence.
    EXPECT_NE(t.find("Hz\n\nFPS: <color="), std::string::npos) << t;
}

TEST_F(FramerateDisplay, KeyReleaseSwitchesOffAtOnceAndBackOnTheSameFrame) {
    counter->PcSpecs = false;
    world.Tick(1 / 60.f);  // frame 1
    ASSERT_FALSE(text->text.empty());
    // Frame 3 has no entry, so the key comes up there by itself. The input is polled once per
    // tick, which keeps plan frames and ticks in step.
    plan->held[2] = {Key::F3};
    world.Tick(1 / 60.f);  // frame 2: held; nothing happens until release
    EXPECT_FALSE(text->text.empty());
    world.Tick(1 / 60.f);  // frame 3: released
    EXPECT_TRUE(text->text.empty());
    EXPECT_FALSE(counter->visible);
    world.Tick(1 / 60.f);
    EXPECT_TRUE(text->text.empty()) << "stays empty while off";
    // Four ticks have run by now, so frame 5 is the next one to be polled and the release falls on
    // frame 6.
    plan->held[5] = {Key::F3};
    world.Tick(1 / 60.f);  // frame 5
    world.Tick(1 / 60.f);  // frame 6: released, shown again at once
    EXPECT_TRUE(counter->visible);
    EXPECT_NE(text->text.find("Quality Settings: "), std::string::npos);
    EXPECT_NE(text->text.find("FPS: "), std::string::npos);
}

}  // namespace
