// Timed sequences and delayed calls: game time, the time scale, and ending with
// their object.
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/scene/Reflect.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Steps a World by hand with ticks of chosen length and checks when coroutine steps and delayed
// calls happen. Starting a sequence runs its body up to the first wait straight away; what follows
// happens inside later World ticks, so a test alternates between arming something, ticking and
// reading what was recorded. Sequencer supplies the sequences and keeps their record as strings or
// counts. Single-world tests share the fixture's world and sequencer, while the side-by-side tests
// build their own worlds, mostly through Side, to show that clocks do not mix.
class Sequencer : public Component {
public:
    std::vector<std::string> steps;
    int ticks = 0;
    int* outside = nullptr;  // counts Forever's steps where a destroyed sequencer cannot take it along
    bool flag = false;

    Routine Timed() {
        steps.push_back("begin");
        co_await WaitForSeconds(1.0f);
        steps.push_back("after 1s");
        co_await NextFrame();
        steps.push_back("next frame");
        // The condition is read again on later ticks through the captured object, so the sequence
        // must not outlive its sequencer.
        co_await WaitUntil([this] { return flag; });
        steps.push_back("flag");
    }
    Routine Inner() {
        steps.push_back("inner begin");
        co_await WaitForSeconds(0.5f);
        steps.push_back("inner end");
    }
    // Both bodies advance under one StartCoroutine: Inner begins at once, and Outer goes on in the
    // same tick in which Inner ends.
    Routine Outer() {
        co_await Inner();
        steps.push_back("outer after inner");
    }
    // Never returns, so it ends only from outside. It counts before it waits: starting it adds
    // one, and each later frame adds one more.
    Routine Forever() {
        for (;;) {
            ++ticks;
            if (outside) ++*outside;
            co_await NextFrame();
        }
    }
    Routine Realtime() {
        co_await WaitForSecondsRealtime(0.5f);
        steps.push_back("real");
    }
    Routine WhileFlag() {
        co_await WaitWhile([this] { return flag; });
        steps.push_back("flag cleared");
    }
    void Tick() { ++ticks; }
    // Makes Tick reachable by its name, which the InvokeRepeating call without a callback relies
    // on.
    static void Reflect(TypeBuilder<Sequencer>& t) { t.Operation("Tick", &Sequencer::Tick); }
};

class TimingTest : public ::testing::Test {
protected:
    // The tick at the end takes the new object through a frame before the test starts, so tests
    // measure their times from the call and not from zero.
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
    // Borrowed from the world, which owns the component; it dangles once the object is destroyed.
    Sequencer* seq = nullptr;
};

TEST_F(TimingTest, SequenceRunsItsFirstStepAtOnceThenWaitsInGameTime) {
    seq->StartCoroutine(seq->Timed());
    EXPECT_EQ(seq->steps, (std::vector<std::string>{"begin"}));
    Frames(9);
    // Nine frames make 0.9 s, still short of the one-second wait.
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
    // 100 frames of 0.1 s are 10 s of unscaled time, far past the 0.5 s real-time wait, yet add
    // nothing to game time.
    Frames(100);
    EXPECT_EQ(seq->steps, (std::vector<std::string>{"begin", "real"}));
    world.GetTime().timeScale = 1;
    // The held wait still has its full second to go, so it takes ten frames at normal scale.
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
        // Takes the fixture rather than a sequencer because each pass puts a new one in seq.
        std::function<void(TimingTest&)> end;
        bool survives;
    };
    const std::vector<Case> cases = {
        {"deactivated", [](TimingTest& t) { t.seq->GetGameObject().SetActive(false); }, true},
        {"stopped", [](TimingTest& t) { t.seq->StopAllCoroutines(); }, true},
        {"destroyed", [](TimingTest& t) { t.world.Destroy(&t.seq->GetGameObject()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int steps = 0;
        seq = world.CreateObject("Seq")->AddComponent<Sequencer>();
        seq->outside = &steps;
        Frames(1);
        seq->StartCoroutine(seq->Forever());
        Frames(3);
        // One step at the start and one for each of three frames.
        EXPECT_EQ(steps, 4);
        // A Ref can be asked whether its object still exists; the raw pointer cannot.
        Ref<Sequencer> ref(seq);
        c.end(*this);
        Frames(3);
        EXPECT_EQ(steps, 4) << "the sequence ran on after its end";
        // Must stop the test on a mismatch, since the lines below go through ref.
        ASSERT_EQ(static_cast<bool>(ref), c.survives);
        if (!c.survives) continue;
        // Reactivating does not bring a sequence back.
        ref->GetGameObject().SetActive(true);
        Frames(2);
        EXPECT_EQ(steps, 4);
    }
}

TEST_F(TimingTest, StopOneSequenceKeepsTheOthers) {
    CoroutineId first = seq->StartCoroutine(seq->Forever());
    seq->StartCoroutine(seq->Forever());
    Frames(1);
    // Two starts count 2 and one frame adds 2. With the first stopped, two more frames add only 2,
    // giving 6.
    EXPECT_EQ(seq->ticks, 4);
    seq->StopCoroutine(first);
    Frames(2);
    EXPECT_EQ(seq->ticks, 6);
}

TEST_F(TimingTest, SequenceOnInactiveObjectIsRefused) {
    LogCapture log;
    seq->GetGameObject().SetActive(false);
    // An id of 0 means refused. The empty steps below show that the body did not even reach
    // "begin", so calling Timed() alone runs nothing.
    EXPECT_EQ(seq->StartCoroutine(seq->Timed()), 0u);
    EXPECT_TRUE(seq->steps.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "inactive"));
}

TEST_F(TimingTest, InvokeAndRepeatInGameTime) {
    int once = 0;
    // Due between frames: not yet at 0.2 s, run at 0.3 s, the first frame past 0.25 s.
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
    // Five seconds of ticks at scale 0 bring no repeat closer.
    Frames(50);
    EXPECT_EQ(seq->ticks, 1);
    world.GetTime().timeScale = 1;
    Frames(30);
    // Three more seconds of game time bring the calls due at 2, 3 and 4 s on top of the first.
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
    // A 0.1 s interval matches the frame length, so each frame makes one call: a stops at 3 when
    // cancelled, b goes on to 6.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 6);
    world.Destroy(&seq->GetGameObject());
    Frames(3);
    EXPECT_EQ(b, 6);
}

TEST_F(TimingTest, WaitWhileHoldsUntilTheConditionTurnsFalse) {
    seq->flag = true;
    seq->StartCoroutine(seq->WhileFlag());
    Frames(5);
    EXPECT_TRUE(seq->steps.empty());
    seq->flag = false;
    Frames(1);
    EXPECT_EQ(seq->steps, (std::vector<std::string>{"flag cleared"}));
}

// The condition is first looked at on the next frame, so even a wait with nothing to wait for does
// not finish inside StartCoroutine.
TEST_F(TimingTest, WaitWhileOnAFalseConditionStillWaitsOneFrame) {
    seq->StartCoroutine(seq->WhileFlag());
    EXPECT_TRUE(seq->steps.empty());
    Frames(1);
    EXPECT_EQ(seq->steps, (std::vector<std::string>{"flag cleared"}));
}

// Within a frame: the Update walk, then due delayed calls, then timed sequences, then
// LateUpdate (docs/ARCHITECTURE.md, "The frame").
class FrameOrder : public Component {
public:
    std::vector<std::string>* calls = nullptr;
    // Limits the arming to the first Update; otherwise each frame would queue another call and
    // sequence and blur the order.
    bool armed = false;
    void Update() override {
        calls->push_back("Update");
        if (armed) return;
        armed = true;
        // Both due at the next frame: the call at its game time, the sequence after a frame.
        Invoke("call", [this] { calls->push_back("delayed call"); }, 0.05f);
        StartCoroutine(Step());
    }
    void LateUpdate() override { calls->push_back("LateUpdate"); }
    Routine Step() {
        co_await NextFrame();
        calls->push_back("sequence");
    }
};

TEST_F(TimingTest, DelayedCallsRunBeforeSequencesBetweenUpdateAndLateUpdate) {
    std::vector<std::string> calls;
    auto* order = world.CreateObject("Order")->AddComponent<FrameOrder>();
    // Has to be set before the first tick, because Update writes through it.
    order->calls = &calls;
    Frames(1);
    // Drops the arming frame, leaving only the frame in which both the call and the sequence are
    // due.
    calls.clear();
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Update", "delayed call", "sequence", "LateUpdate"}));
}

TEST_F(TimingTest, InvokeOfUnknownOperationIsLogged) {
    LogCapture log;
    seq->Invoke("NoSuchThing", 0.1f);
    // Asked without a name, so it shows that nothing at all was queued.
    EXPECT_FALSE(seq->IsInvoking());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchThing"));
}

// Worlds side by side (a background load): each keeps its own clock, and its sequences
// and delayed calls run on it, whatever other worlds exist or have gone.
class TimeProbe : public Component {
public:
    std::vector<float> deltas;
    void Update() override { deltas.push_back(Time().deltaTime); }
};

struct Side {
    std::unique_ptr<World> world = std::make_unique<World>();
    // Uses world in its initializer, so it must stay declared after it: members are initialized in
    // declaration order.
    Sequencer* seq = world->CreateObject("Seq")->AddComponent<Sequencer>();
    int calls = 0;
    void Arm() {
        seq->StartCoroutine(seq->Timed());
        // The callback holds this Side's address, so a Side must stay where it is once armed.
        seq->InvokeRepeating("count", [this] { ++calls; }, 0.5f, 0.5f);
    }
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) world->Tick(dt);
    }
};

TEST(WorldsSideBySide, EachRunsItsSequencesAndDelayedCallsOnItsOwnClock) {
    Log::SetConsole(false);
    Registry::Get().Register<Sequencer>("Sequencer");
    Side first;
    first.Arm();
    Side second;  // made later: it must not take over the first one's clock
    second.Arm();
    first.Frames(10, 0.1f);   // 1 s for the first
    second.Frames(2, 0.1f);   // 0.2 s for the second
    EXPECT_EQ(first.seq->steps.back(), "after 1s");
    // Calls at 0.5 s and 1.0 s.
    EXPECT_EQ(first.calls, 2);
    EXPECT_EQ(second.seq->steps, (std::vector<std::string>{"begin"}));
    EXPECT_EQ(second.calls, 0);
    first.Frames(1, 0.1f);
    EXPECT_EQ(first.seq->steps.back(), "next frame") << "a wait for the next frame counts the first world's frames";
    // With the earlier two frames this makes ten, the second world's own first second.
    second.Frames(8, 0.1f);
    EXPECT_EQ(second.seq->steps.back(), "after 1s");
    EXPECT_EQ(second.calls, 2);
    EXPECT_EQ(first.calls, 2) << "the second world's frames moved the first one's calls";
    Log::SetConsole(true);
}

TEST(WorldsSideBySide, AComponentsTimeIsItsOwnWorlds) {
    World a;
    auto* inA = a.CreateObject("A")->AddComponent<TimeProbe>();
    World b;
    auto* inB = b.CreateObject("B")->AddComponent<TimeProbe>();
    a.Tick(0.1f);
    b.Tick(0.25f);
    // Pauses b between two ticks of a; a's second delta must still be 0.1.
    b.GetTime().SetTimeScale(0);
    a.Tick(0.1f);
    EXPECT_EQ(inA->deltas, (std::vector<float>{0.1f, 0.1f}));
    EXPECT_EQ(inB->deltas, (std::vector<float>{0.25f}));
    EXPECT_EQ(&inA->Time(), &a.GetTime());
    EXPECT_EQ(a.GetTime().timeScale, 1) << "pausing one world leaves the other running";
}

// Run under the debug preset (ASan): no world may reach one that is gone.
TEST(WorldsSideBySide, DestroyingWorldsOutOfCreationOrderLeavesTheRestWhole) {
    Log::SetConsole(false);
    Registry::Get().Register<Sequencer>("Sequencer");
    // Each order names the worlds to drop in turn, and its last entry is the survivor: {1, 2, 0}
    // drops 1, then 2, and keeps 0.
    const std::vector<std::vector<int>> orders = {{1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}};
    for (const auto& order : orders) {
        // Created at full size before arming, so no Side moves while its callback points at it.
        std::vector<Side> sides(3);
        for (Side& s : sides) s.Arm();
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            // Leaves this Side's seq dangling; later steps check world before using a Side.
            sides[static_cast<std::size_t>(order[i])].world.reset();
            // The survivors still tick, time their waits and end their sequences.
            for (Side& s : sides)
                if (s.world) s.Frames(1, 0.1f);
        }
        Side& last = sides[static_cast<std::size_t>(order.back())];
        last.Frames(10, 0.1f);
        // Two frames in the loop and ten here make 1.2 s: the wait ends at the tenth frame and
        // "next frame" follows at the eleventh. The flag stays false, so the sequence is still
        // waiting when its object is destroyed.
        EXPECT_EQ(last.seq->steps.back(), "next frame");
        last.world->Destroy(&last.seq->GetGameObject());
        last.Frames(1, 0.1f);
        last.world.reset();
    }
    Log::SetConsole(true);
}

}  // namespace
