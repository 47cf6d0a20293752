// Animation: controllers from data switching states on parameters, clips posing children
// and keying component fields, and events calling operations once per pass.
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"
#include "engine/EngineTypes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Hears the clips' events.
class Knocker : public Component {
public:
    int knocks = 0;
    int rung = 0;
    void Knock() { ++knocks; }
    void Ring(int times) { rung += times; }
    static void Reflect(TypeBuilder<Knocker>& t) {
        t.Field("knocks", &Knocker::knocks).Field("rung", &Knocker::rung);
        t.Operation("Knock", &Knocker::Knock).Operation("Ring", &Knocker::Ring);
    }
};

// Something with a colour and a number for clips to key.
class Lamp : public Component {
public:
    Color color = Color::Black();
    int level = -1;
    static void Reflect(TypeBuilder<Lamp>& t) { t.Field("color", &Lamp::color).Field("level", &Lamp::level); }
};

class AnimTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        RegisterEngineTypes();
        Registry::Get().Register<Knocker>("Knocker");
        Registry::Get().Register<Lamp>("Lamp");
        Assets::SetRoot(testing_support::Fixture("assets"));
        world.AddSystem(std::make_unique<AnimationSystem>());
    }
    void TearDown() override {
        Assets::SetRoot(testing_support::ShippedAssets());
        Log::SetConsole(true);
    }

    // A door: Hinge and Lamp (with a Bulb) under it, a Knocker beside the animator.
    Animator* Door() {
        GameObject* door = world.CreateObject("Door");
        world.CreateObject("Hinge", &door->GetTransform());
        GameObject* lamp = world.CreateObject("Lamp", &door->GetTransform());
        lamp->AddComponent<Lamp>();
        world.CreateObject("Bulb", &lamp->GetTransform());
        knocker = door->AddComponent<Knocker>();
        auto* a = door->AddComponent<Animator>();
        a->controller = "Door";
        return a;
    }
    Animator* Ticker() {
        GameObject* o = world.CreateObject("Ticker");
        knocker = o->AddComponent<Knocker>();
        auto* a = o->AddComponent<Animator>();
        a->controller = "Ticker";
        return a;
    }
    void Run(float seconds, float dt = 1.0f / 60.0f) {
        const int frames = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < frames; ++i) world.Tick(dt);
    }
    float HingeYaw() { return world.Find("Hinge")->GetTransform().LocalEulerAngles().y; }

    World world;
    Knocker* knocker = nullptr;
};

TEST_F(AnimTest, ParametersDriveTheStates) {
    Animator* door = Door();
    EXPECT_EQ(door->CurrentStateName(), "Closed");
    EXPECT_TRUE(door->GetBool("Locked"));  // the controller's default
    EXPECT_FALSE(door->GetBool("Open"));

    struct Step {
        const char* param;
        bool value;
        const char* state;  // after a few frames
    } steps[] = {
        {"Open", true, "Closed"},     // still locked: both conditions must hold
        {"Locked", false, "Opening"},
        {"Open", false, "Closed"},
        {"Open", true, "Opening"},
        {"Slam", true, "Slammed"},    // from any state
        {"Slam", false, "Opening"},   // leaves at the end of its clip for Closed, and the open door opens
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.param) + " -> " + s.state);
        door->SetBool(s.param, s.value);
        Run(0.3f);
        EXPECT_EQ(door->CurrentStateName(), s.state);
    }
}

TEST_F(AnimTest, AnyStateTransitionDoesNotRestartItsOwnState) {
    Animator* door = Door();
    door->SetBool("Slam", true);
    Run(0.1f);
    EXPECT_EQ(door->CurrentStateName(), "Slammed");
    const double t = door->StateTime();
    Run(0.1f);
    EXPECT_GT(door->StateTime(), t);  // kept playing, though "Slam" is still true
    EXPECT_EQ(door->CurrentStateName(), "Slammed");
}

TEST_F(AnimTest, PlayOnceClipPosesOverTimeAndHoldsItsLastKey) {
    Animator* door = Door();
    door->SetBool("Locked", false);
    door->SetBool("Open", true);
    Lamp* lamp = world.Find("Lamp")->GetComponent<Lamp>();
    Run(0.5f);
    // The transition is taken at the start of the first frame, which then plays the clip.
    EXPECT_NEAR(HingeYaw(), 45.0f, 0.1f);
    EXPECT_NEAR(lamp->color.g, 0.5f, 0.01f);
    EXPECT_EQ(lamp->color.r, 1.0f);
    EXPECT_TRUE(world.Find("Bulb")->ActiveSelf());

    Run(2.0f);
    EXPECT_NEAR(HingeYaw(), 90.0f, 1e-3f);
    EXPECT_EQ(lamp->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(lamp->level, 10);  // a whole-number field stays whole
    // Inactive objects are not found by name: reach it through its parent.
    Transform* bulb = world.Find("Lamp")->GetTransform().Find("Bulb");
    ASSERT_NE(bulb, nullptr);
    EXPECT_FALSE(bulb->GetGameObject().ActiveSelf());
    EXPECT_EQ(knocker->knocks, 1);  // the event at the clip's end fired once, not every frame since
    EXPECT_GE(door->NormalizedTime(), 1.0f);
}

TEST_F(AnimTest, EventsFireOncePerPassHoweverTheFramesFall) {
    struct Case {
        const char* what;
        bool fast;
        float dt;
        float seconds;
        int knocks;
        int rung;
    } cases[] = {
        // 1 s loop: "Ring 2" at 0, "Knock" at 0.5.
        {"small frames", false, 1 / 60.0f, 3.4f, 3, 8},
        {"frames of 0.3 s step over the event times", false, 0.3f, 3.6f, 4, 8},
        // 0.1 s loop with "Knock" at 0.05: one frame of 0.3 s passes it three times.
        {"frames longer than a pass", true, 0.3f, 0.9f, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Animator* ticker = Ticker();
        ticker->SetBool("Fast", c.fast);
        if (c.fast) world.Tick(1e-4f);  // the switch frame; "Fast" starts at its time 0
        Run(c.seconds, c.dt);
        EXPECT_EQ(knocker->knocks, c.knocks);
        EXPECT_EQ(knocker->rung, c.rung);
        world.Destroy(&ticker->GetGameObject());
        world.Tick(1e-4f);
    }
}

TEST_F(AnimTest, ALongJumpFiresEveryPassItCrosses) {
    Animator* ticker = Ticker();
    ticker->Advance(3.75);  // passes starting at 0, 1, 2, 3
    EXPECT_EQ(knocker->knocks, 4);
    EXPECT_EQ(knocker->rung, 8);
    ticker->Advance(0.25f);  // to 4.0: the next pass's start
    EXPECT_EQ(knocker->rung, 10);
    EXPECT_EQ(knocker->knocks, 4);
}

TEST_F(AnimTest, NothingPlaysWhileTimeStandsStillUnlessToldTo) {
    Animator* ticker = Ticker();
    Run(0.1f);
    const int rung = knocker->rung;
    world.GetTime().SetTimeScale(0);
    Run(3);
    EXPECT_EQ(knocker->rung, rung);
    ticker->useUnscaledTime = true;
    Run(1.05f);
    world.GetTime().SetTimeScale(1);
    EXPECT_EQ(knocker->rung, rung + 2);
}

TEST_F(AnimTest, EventsThatEndTheirObjectStopThere) {
    // Two knocks due in one frame; the first destroys the object.
    class Doomed : public Component {
    public:
        void Knock() { GetWorld().Destroy(&GetGameObject()); }
        static void Reflect(TypeBuilder<Doomed>& t) { t.Operation("Knock", &Doomed::Knock); }
    };
    Registry::Get().Register<Doomed>("Doomed");
    GameObject* o = world.CreateObject("Doomed");
    o->AddComponent<Doomed>();
    auto* a = o->AddComponent<Animator>();
    a->controller = "Ticker";
    a->SetBool("Fast", true);
    world.Tick(1e-4f);
    world.Tick(0.3f);
    EXPECT_EQ(world.Find("Doomed"), nullptr);
    world.Tick(0.3f);  // and nothing is left to animate
}

TEST_F(AnimTest, BadNamesAndMissingReceiversAreReportedOnce) {
    LogCapture log;
    GameObject* o = world.CreateObject("Mute");
    auto* a = o->AddComponent<Animator>();
    a->controller = "Ticker";  // no Knocker here: nobody takes the events
    Run(2.5f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Animator on 'Mute': nothing on the object takes the event 'Ring' of clip 'Second'"), 1);

    for (const char* bad : {"../scenes/build", "/etc/passwd", ".hidden"}) {
        SCOPED_TRACE(bad);
        auto* b = world.CreateObject("Bad")->AddComponent<Animator>();
        b->controller = bad;
        EXPECT_FALSE(b->HasParameter("Open"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("Animator controller name '") + bad + "' is not a plain name"));
    }
    auto* missing = world.CreateObject("Missing")->AddComponent<Animator>();
    missing->controller = "NoSuchController";
    Run(0.1f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Animator controller 'NoSuchController' does not exist"));
    EXPECT_EQ(missing->CurrentStateName(), "");
}

TEST_F(AnimTest, CurvesInterpolateClampAndStep) {
    const Json j = Json::parse(R"({"curves": [
        {"path": "", "property": "position", "keys": [{"time": 1, "value": [0, 0, 0]}, {"time": 3, "value": [4, 2, -2]}]},
        {"path": "", "property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0, 1]}, {"time": 1, "value": [0, 0.70710678, 0, 0.70710678]}]},
        {"path": "", "component": "Text", "field": "text", "keys": [{"time": 0, "value": "off"}, {"time": 2, "value": "on"}]}
    ]})");
    ReadPlace at("test");
    auto clip = AnimationClip::Parse(j, "Test", at);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->curves.size(), 3u);
    EXPECT_FLOAT_EQ(clip->length, 3.0f);  // its last key
    const AnimationCurve& pos = clip->curves[0];
    struct Case {
        float t;
        Vec3 expected;
    } cases[] = {{0, {0, 0, 0}}, {1, {0, 0, 0}}, {2, {2, 1, -1}}, {2.5f, {3, 1.5f, -1.5f}}, {3, {4, 2, -2}}, {9, {4, 2, -2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const auto v = pos.SampleNumbers(c.t);
        EXPECT_NEAR(glm::distance(Vec3(v[0], v[1], v[2]), c.expected), 0.0f, 1e-5f);
    }
    const auto q = clip->curves[1].SampleNumbers(0.5f);
    EXPECT_NEAR(Math::Angle(Quat(q[3], q[0], q[1], q[2]), Quat(1, 0, 0, 0)), 45.0f, 0.01f);  // the arc, not the chord
    EXPECT_EQ(clip->curves[2].SampleJson(1.99f), "off");
    EXPECT_EQ(clip->curves[2].SampleJson(2.0f), "on");
}

TEST_F(AnimTest, StateNamedInTheSceneIsWhereItStarts) {
    Animator* door = Door();
    door->currentState = "Opening";  // as a dump read back would set it
    EXPECT_EQ(door->CurrentStateName(), "Opening");
    EXPECT_FALSE(door->GetBool("Open"));  // parameters still start from their defaults

    LogCapture log;
    Animator* other = Door();
    other->currentState = "Ajar";
    EXPECT_EQ(other->CurrentStateName(), "Closed");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has no state 'Ajar'"));
}

TEST_F(AnimTest, BrokenControllerPartsAreSkippedAndTheRestWorks) {
    LogCapture log;
    const Json j = Json::parse(R"({
        "parameters": [{"name": "Go"}],
        "states": [{"name": "A"}, {"name": "B", "clip": "Nowhere"}, {"name": "A"}],
        "transitions": [{"from": "A", "to": "C", "conditions": [{"parameter": "Go"}]},
                        {"from": "A", "to": "B", "conditions": [{"parameter": "Gone"}]},
                        {"from": "A", "to": "B", "conditions": [{"parameter": "Go"}]}]
    })");
    auto c = AnimatorController::Parse(j, "Broken", "Broken.json");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->states.size(), 2u);
    ASSERT_EQ(c->transitions.size(), 1u);
    EXPECT_EQ(c->transitions[0].to, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Broken.json: field 'transitions[0]': names a state that does not exist"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no parameter \"Gone\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"A\" is taken"));
}

}  // namespace
