// Timed sequences and delayed calls: game time, the time scale, and ending with
// their object.
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/scene/Reflect.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class Sequencer : public Component {
public:
    std::vector<std::string> steps;
    int ticks = 0;
    bool flag = false;

    Routine Timed() {
        steps.push_back("begin");
        co_await WaitForSeconds(1.0f);
        steps.push_back("after 1s");
        co_await NextFrame();
        steps.push_back("next frame");
        co_await WaitUntil([this] { return flag; });
        steps.push_back("flag");
    }
    Routine Inner() {
        steps.push_back("inner begin");
        co_await WaitForSeconds(0.5f);
        steps.push_back("inner end");
    }
    Routine Outer() {
        co_await Inner();
        steps.push_back("outer after inner");
    }
    Routine Forever() {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    }
    Routine Realtime() {
        co_await WaitForSecondsRealtime(0.5f);
        steps.push_back("real");
    }
    void Tick() { ++ticks; }
    static void Reflect(TypeBuilder<Sequencer>& t) { t.Operation("Tick", &Sequencer::Tick); }
};

class TimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        Registry::Get().Register<Sequencer>("Sequencer");
        seq = world.CreateObject("Seq")->AddComponent<Sequencer>();
        world.Tick(0.1f);
    }
    void TearDown() override { Log::SetConsole(true); }

public:
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) world.Tick(dt);
    }
    World world;
    Sequencer* seq = nullptr;
};

TEST_F(TimingTest, SequenceRunsItsFirstStepAtOnceThenWaitsInGameTime) {
    seq->StartCoroutine(seq->Timed());
    EXPECT_EQ(seq->steps, (std::vector<std::string>{"begin"}));
    Frames(9);
    EXPECT_EQ(seq->steps.size(), 1u);
    Frames(1);  // 1 s of game time has passed
    EXPECT_EQ(seq->steps.back(), "after 1s");
    Frames(1);
    EXPECT_EQ(seq->steps.back(), "next frame");
    Frames(3);
    EXPECT_EQ(seq->steps.back(), "next frame");
    seq->flag = true;
    Frames(1);
    EXPECT_EQ(seq->steps.back(), "flag");
}

TEST_F(TimingTest, TimeScaleZeroHoldsGameTimeWaitsButNotRealTimeOnes) {
    seq->StartCoroutine(seq->Timed());
    seq->StartCoroutine(seq->Realtime());
    world.GetTime().timeScale = 0;
    Frames(100);
    EXPECT_EQ(seq->steps, (std::vector<std::string>{"begin", "real"}));
    world.GetTime().timeScale = 1;
    Frames(10);
    EXPECT_EQ(seq->steps.back(), "after 1s");
}

TEST_F(TimingTest, NestedSequenceRunsToItsEndFirst) {
    seq->StartCoroutine(seq->Outer());
    EXPECT_EQ(seq->steps, (std::vector<std::string>{"inner begin"}));
    Frames(5);
    EXPECT_EQ(seq->steps, (std::vector<std::string>{"inner begin", "inner end", "outer after inner"}));
}

TEST_F(TimingTest, SequencesEndWithTheirObject) {
    struct Case {
        const char* name;
        std::function<void(TimingTest&)> end;
    };
    const std::vector<Case> cases = {
        {"deactivated", [](TimingTest& t) { t.seq->GetGameObject().SetActive(false); }},
        {"stopped", [](TimingTest& t) { t.seq->StopAllCoroutines(); }},
        {"destroyed", [](TimingTest& t) { t.world.Destroy(&t.seq->GetGameObject()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seq = world.CreateObject("Seq")->AddComponent<Sequencer>();
        Frames(1);
        seq->StartCoroutine(seq->Forever());
        Frames(3);
        int ticks = seq->ticks;
        EXPECT_EQ(ticks, 4);
        Ref<Sequencer> ref(seq);
        c.end(*this);
        Frames(3);
        if (ref) {
            EXPECT_EQ(ref->ticks, ticks);
            // Reactivating does not bring a sequence back.
            ref->GetGameObject().SetActive(true);
            Frames(2);
            EXPECT_EQ(ref->ticks, ticks);
        }
    }
}

TEST_F(TimingTest, StopOneSequenceKeepsTheOthers) {
    CoroutineId first = seq->StartCoroutine(seq->Forever());
    seq->StartCoroutine(seq->Forever());
    Frames(1);
    EXPECT_EQ(seq->ticks, 4);
    seq->StopCoroutine(first);
    Frames(2);
    EXPECT_EQ(seq->ticks, 6);
}

TEST_F(TimingTest, SequenceOnInactiveObjectIsRefused) {
    LogCapture log;
    seq->GetGameObject().SetActive(false);
    EXPECT_EQ(seq->StartCoroutine(seq->Timed()), 0u);
    EXPECT_TRUE(seq->steps.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "inactive"));
}

TEST_F(TimingTest, InvokeAndRepeatInGameTime) {
    int once = 0;
    seq->Invoke("once", [&] { ++once; }, 0.25f);
    seq->InvokeRepeating("Tick", 1.0f, 1.0f);  // by operation name
    EXPECT_TRUE(seq->IsInvoking("Tick"));
    Frames(2);
    EXPECT_EQ(once, 0);
    Frames(1);
    EXPECT_EQ(once, 1);
    Frames(7);  // 1.0 s since the call
    EXPECT_EQ(seq->ticks, 1);
    world.GetTime().timeScale = 0;
    Frames(50);
    EXPECT_EQ(seq->ticks, 1);
    world.GetTime().timeScale = 1;
    Frames(30);
    EXPECT_EQ(seq->ticks, 4);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(seq->IsInvoking("once"));
}

TEST_F(TimingTest, CancelAndDestroyEndDelayedCalls) {
    int a = 0, b = 0;
    seq->InvokeRepeating("a", [&] { ++a; }, 0.1f, 0.1f);
    seq->InvokeRepeating("b", [&] { ++b; }, 0.1f, 0.1f);
    Frames(3);
    seq->CancelInvoke("a");
    Frames(3);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 6);
    world.Destroy(&seq->GetGameObject());
    Frames(3);
    EXPECT_EQ(b, 6);
}

TEST_F(TimingTest, InvokeOfUnknownOperationIsLogged) {
    LogCapture log;
    seq->Invoke("NoSuchThing", 0.1f);
    EXPECT_FALSE(seq->IsInvoking());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchThing"));
}

}  // namespace
