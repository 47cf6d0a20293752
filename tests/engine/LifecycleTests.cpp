// Order of the component hooks, activation rules, and objects that come and go
// in the middle of a frame.
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/Reflect.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <set>

using namespace engine;

namespace {

// Watches a World run its components and checks which hooks are called, when, and on which
// objects. Recorder components write their hook calls through this pointer into the running
// fixture's event list, and Take empties that list, so a test compares just what happened since
// its last look. Actor components run a callback in the middle of the Update walk, to create or
// destroy objects there. Many tests choose tick lengths against the physics step of 0.02 s, so two
// ticks of 0.01 complete one step. The last fixture uses an Actor to check when preferences reach
// the disk.
std::vector<std::string>* g_events = nullptr;

// Writes entries of the form "A.Awake", the object's name and then the hook. Without a list it
// does nothing, so components can outlive the recording.
void Note(const Component& c, const std::string& what) {
    if (g_events) g_events->push_back(c.Name() + "." + what);
}

class Recorder : public Component {
public:
    void Awake() override { Note(*this, "Awake"); }
    void OnEnable() override { Note(*this, "OnEnable"); }
    void Start() override { Note(*this, "Start"); }
    void FixedUpdate() override { Note(*this, "FixedUpdate"); }
    void Update() override { Note(*this, "Update"); }
    void LateUpdate() override { Note(*this, "LateUpdate"); }
    void OnDisable() override { Note(*this, "OnDisable"); }
    void OnDestroy() override { Note(*this, "OnDestroy"); }
    void OnApplicationQuit() override { Note(*this, "OnApplicationQuit"); }
};

// Runs a hook of its own on the given frame.
class Actor : public Component {
public:
    std::function<void(Actor&)> onUpdate;
    int updates = 0;
    void Update() override {
        // Counted before the callback runs, so the callback sees its own frame as number 1, 2 and
        // so on.
        ++updates;
        // Calling an empty std::function throws, and most actors have no callback.
        if (onUpdate) onUpdate(*this);
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        // The names registered here are what lookups by string use, such as GetComponent("Actor").
        Registry::Get().Register<Recorder>("Recorder");
        Registry::Get().Register<Actor>("Actor");
        g_events = &events;
    }
    void TearDown() override {
        // The world is destroyed after TearDown, together with the fixture. Hooks that run then
        // find no list to write to.
        g_events = nullptr;
        Log::SetConsole(true);
    }
    // Returns the events so far and leaves an empty list. Tests also call it just to discard the
    // events of their setup.
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    std::vector<std::string> events;
    World world;
};

// The walks pass by components whose class has no such hook; a hook that comes from a class
// further down, or only some of the three, must still be called every frame.
class Quiet : public Component {};
class LateOnly : public Quiet {
public:
    int lates = 0;
    void LateUpdate() override { ++lates; }
};
class Fixed : public Quiet {
public:
    int fixeds = 0;
    int updates = 0;
    void FixedUpdate() override { ++fixeds; }
    void Update() override { ++updates; }
};

// Puts a component without hooks ahead of two that override different ones. Ten ticks of 0.02 make
// ten physics steps as well as ten frames, so the three counts agree.
TEST_F(LifecycleTest, EveryFrameHookRunsWhateverItsNeighboursLack) {
    GameObject* o = world.CreateObject("Mixed");
    o->AddComponent<Quiet>();
    auto* late = o->AddComponent<LateOnly>();
    auto* fixed = o->AddComponent<Fixed>();
    for (int i = 0; i < 10; ++i) world.Tick(0.02f);
    EXPECT_EQ(late->lates, 10);
    EXPECT_EQ(fixed->updates, 10);
    EXPECT_EQ(fixed->fixeds, 10);
}

TEST_F(LifecycleTest, TransformVersionFollowsEveryChangeOfPlaceFromAbove) {
    GameObject* parent = world.CreateObject("Parent");
    GameObject* child = world.CreateObject("Child", &parent->GetTransform());
    GameObject* other = world.CreateObject("Other");
    Transform& t = child->GetTransform();
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changes;
    };
    // The cases run in order on the same objects and their changes pile up. "A stranger moved" has
    // to come before "new parent": after that, the stranger is the child's parent and moving it
    // would count.
    const std::vector<Case> cases = {
        {"reading", [&] { (void)t.Position(); (void)t.LossyScale(); }, false},
        {"own position", [&] { t.SetLocalPosition({1, 0, 0}); }, true},
        {"own rotation", [&] { t.Rotate({0, 90, 0}); }, true},
        {"own scale", [&] { t.SetLocalScale({2, 2, 2}); }, true},
        {"parent moved", [&] { parent->GetTransform().SetPosition({0, 3, 0}); }, true},
        {"parent scaled", [&] { parent->GetTransform().SetLocalScale({1, 2, 1}); }, true},
        {"a stranger moved", [&] { other->GetTransform().SetPosition({5, 0, 0}); }, false},
        {"new parent", [&] { t.SetParent(&other->GetTransform()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t before = t.Version();
        c.change();
        // A version is compared for being different, not for growing by one. Reading must leave it
        // alone even where it refreshes a cached pose.
        EXPECT_EQ(t.Version() != before, c.changes);
    }
}

// The world pose is cached and refreshed lazily: whatever changes above, in whatever order
// the reads come, it equals the product of the local poses up the chain, and the version of
// a transform changes with every change, also one that nobody read in between.
TEST_F(LifecycleTest, CachedWorldPoseFollowsChangesAnywhereAbove) {
    GameObject* root = world.CreateObject("Root");
    GameObject* mid = world.CreateObject("Mid", &root->GetTransform());
    GameObject* leaf = world.CreateObject("Leaf", &mid->GetTransform());
    GameObject* elsewhere = world.CreateObject("Elsewhere");
    Transform& r = root->GetTransform();
    Transform& m = mid->GetTransform();
    Transform& l = leaf->GetTransform();
    l.SetLocalPosition({1, 0, 0});
    elsewhere->GetTransform().SetPosition({0, 0, 9});
    // Works out the world matrix afresh from the local poses, as the reference for the cached one.
    // It starts at the transform and multiplies each ancestor's translation * rotation * scale on
    // the left, giving root * mid * leaf.
    auto composed = [](const Transform& t) {
        Mat4 out(1);
        for (const Transform* at = &t; at; at = at->Parent())
            out = glm::translate(Mat4(1), at->LocalPosition()) * glm::mat4_cast(at->LocalRotation()) *
                  glm::scale(Mat4(1), at->LocalScale()) * out;
        return out;
    };
    // Compares the cached matrix entry by entry, then the position with the matrix's fourth
    // column, where glm keeps the translation.
    auto expectPlaced = [&](const char* what) {
        SCOPED_TRACE(what);
        const Mat4 want = composed(l);
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(l.LocalToWorldMatrix()[c][k], want[c][k], 1e-5f);
        EXPECT_NEAR(glm::distance(l.Position(), Vec3(want[3])), 0, 1e-5f);
    };
    expectPlaced("at rest");
    r.SetPosition({0, 5, 0});
    expectPlaced("root moved");
    m.SetLocalEulerAngles({0, 90, 0});
    r.SetLocalScale({2, 1, 1});  // two changes above before any read
    expectPlaced("mid turned and root scaled");
    // By hand: the leaf's local (1, 0, 0), turned 90 degrees about y, becomes (0, 0, -1). The
    // root's scale of 2 along x has no effect on that, and its position adds 5 in y.
    EXPECT_NEAR(glm::distance(l.Position(), Vec3(0, 5, -1)), 0, 1e-5f);
    l.SetParent(&elsewhere->GetTransform());
    EXPECT_NEAR(glm::distance(l.Position(), Vec3(0, 5, -1)), 0, 1e-5f) << "the world pose stays on reparenting";
    expectPlaced("under a new parent");
    // With false the local pose is kept and the world pose may jump, the reverse of the call
    // without it above.
    l.SetParent(&m, false);
    expectPlaced("back, keeping its local pose");

    std::vector<std::uint64_t> versions{l.Version()};
    for (const Vec3& p : {Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)}) {
        r.SetPosition(p);
        versions.push_back(l.Version());  // the version alone is read, never the pose
    }
    // Putting the versions in a set drops repeats, so equal sizes mean the starting version and
    // the three after it all differ.
    EXPECT_EQ(std::set<std::uint64_t>(versions.begin(), versions.end()).size(), versions.size());
}

TEST_F(LifecycleTest, HooksRunInTheDocumentedOrder) {
    world.GetTime().fixedDeltaTime = 0.02f;
    auto* a = world.CreateObject("A");
    // On an active object Awake and OnEnable run inside AddComponent. Start waits for the first
    // tick, where it comes before the first physics step.
    a->AddComponent<Recorder>();
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Awake", "A.OnEnable"}));

    world.Tick(0.02f);  // exactly one physics step
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));

    world.Tick(0.01f);  // not enough game time for a physics step
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Update", "A.LateUpdate"}));

    world.Destroy(a);
    world.Tick(0.01f);  // completes a physics step, but the object is gone before it
    // No FixedUpdate appears, although this tick brings the game time to a full step.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.OnDisable", "A.OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyRunsWayOutHooksOnceAndStopsUpdates) {
    auto* a = world.CreateObject("A");
    a->AddComponent<Recorder>();
    world.Tick(0.01f);
    Take();
    world.Destroy(a);
    // The pointer may still be used here, as the object's memory is not released before the next
    // tick.
    world.Destroy(a);  // twice is harmless
    world.Tick(0.01f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(world.Objects().size(), 0u);
}

// Awake belongs to the first activation, not to AddComponent: on an inactive object nothing runs
// at all. Activation calls Awake and OnEnable at once, while Start is left to the next tick.
TEST_F(LifecycleTest, InactiveObjectsNeitherStartNorUpdate) {
    auto* a = world.CreateObject("A");
    a->SetActive(false);
    a->AddComponent<Recorder>();
    world.Tick(0.02f);
    EXPECT_TRUE(Take().empty());

    a->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    world.Tick(0.02f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));

    a->SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.OnDisable"}));
    a->SetActive(true);  // Awake and Start run once in a life
    world.Tick(0.01f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.OnEnable", "A.Update", "A.LateUpdate"}));
}

// An object is active in the hierarchy when it and its ancestors are all switched on. Switching
// the parent off leaves the child's own flag as it was, so ActiveSelf stays true.
TEST_F(LifecycleTest, ParentActivationReachesChildren) {
    auto* parent = world.CreateObject("P");
    auto* child = world.CreateObject("C", &parent->GetTransform());
    child->AddComponent<Recorder>();
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_EQ(world.Find("C"), nullptr);
    Take();

    // A child switched off stays off when its parent comes back.
    child->SetActive(false);
    parent->SetActive(true);
    EXPECT_FALSE(child->ActiveInHierarchy());
    child->SetActive(true);
    // One event for three changes: while either object was off, flipping the other one did not
    // change the child's effective state and called no hook.
    EXPECT_EQ(Take(), (std::vector<std::string>{"C.OnEnable"}));

    // Reparenting under an inactive object deactivates.
    auto* off = world.CreateObject("Off");
    off->SetActive(false);
    // No tick happens between this and the check, so OnDisable runs inside SetParent.
    child->GetTransform().SetParent(&off->GetTransform());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_EQ(Take(), (std::vector<std::string>{"C.OnDisable"}));
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdatesButKeepsItsObject) {
    auto* a = world.CreateObject("A");
    auto* r = a->AddComponent<Recorder>();
    world.Tick(0.01f);
    Take();
    r->SetEnabled(false);
    world.Tick(0.01f);
    // This second tick completes a physics step, and FixedUpdate is skipped along with the other
    // update hooks. After enabling there is no second Awake or Start.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.OnDisable"}));
    r->SetEnabled(true);
    world.Tick(0.01f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.OnEnable", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectsMadeDuringAWalkJoinTheNextOne) {
    auto* spawner = world.CreateObject("Spawner")->AddComponent<Actor>();
    Actor* spawned = nullptr;
    spawner->onUpdate = [&](Actor& self) {
        // The callback runs again in the next frame; without this it would create another object
        // then.
        if (spawned) return;
        spawned = self.GetWorld().CreateObject("Spawned")->AddComponent<Actor>();
        // Findable at once, though it only runs from the next walk.
        EXPECT_EQ(self.GetWorld().Find("Spawned"), &spawned->GetGameObject());
    };
    world.Tick(0.01f);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->updates, 0);
    world.Tick(0.01f);
    EXPECT_EQ(spawned->updates, 1);
}

// First was created earlier and so updates earlier, which lets it destroy Second before Second's
// turn. From then on Second may be reached only through the Ref, which turns false, and not
// through the raw pointer.
TEST_F(LifecycleTest, DestroyDuringAWalkSkipsTheRestOfIt) {
    auto* first = world.CreateObject("First")->AddComponent<Actor>();
    auto* second = world.CreateObject("Second")->AddComponent<Actor>();
    Ref<Actor> secondRef(second);
    first->onUpdate = [&](Actor& self) {
        if (secondRef) self.GetWorld().Destroy(&secondRef->GetGameObject());
        // Gone for every search and every Ref at once.
        EXPECT_EQ(self.GetWorld().Find("Second"), nullptr);
        EXPECT_FALSE(secondRef);
    };
    world.Tick(0.01f);
    EXPECT_EQ(first->updates, 1);
    EXPECT_FALSE(secondRef);
    // The destroyed object has left the world's list by the end of the tick.
    EXPECT_EQ(world.Objects().size(), 1u);
}

TEST_F(LifecycleTest, SelfDestroyAndChildrenGoTogether) {
    auto* parent = world.CreateObject("P");
    auto* actor = parent->AddComponent<Actor>();
    auto* child = world.CreateObject("C", &parent->GetTransform());
    child->AddComponent<Recorder>();
    Ref<GameObject> childRef(child);
    world.Tick(0.01f);
    Take();
    actor->onUpdate = [](Actor& self) { self.GetWorld().Destroy(&self.GetGameObject()); };
    world.Tick(0.01f);
    EXPECT_FALSE(childRef);
    // The second tick of 0.01 completes a physics step, so the child still gets FixedUpdate before
    // the Update walk. The parent then destroys itself during Update, and the child's Update and
    // LateUpdate no longer run.
    EXPECT_EQ(Take(), (std::vector<std::string>{"C.FixedUpdate", "C.OnDisable", "C.OnDestroy"}));
    EXPECT_TRUE(world.Objects().empty());
}

TEST_F(LifecycleTest, DelayedDestroyWaitsInGameTime) {
    auto* a = world.CreateObject("A");
    Ref<GameObject> ref(a);
    world.Destroy(a, 0.5f);
    world.GetTime().timeScale = 0;
    // Six seconds of real time pass, far more than the delay, but with a time scale of 0 no game
    // time does.
    for (int i = 0; i < 60; ++i) world.Tick(0.1f);
    EXPECT_TRUE(ref);
    world.GetTime().timeScale = 1;
    for (int i = 0; i < 4; ++i) world.Tick(0.1f);
    EXPECT_TRUE(ref);
    // Four ticks made 0.4 s of game time; this fifth one reaches the delay of 0.5.
    world.Tick(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, PhysicsStepsFollowGameTime) {
    auto* a = world.CreateObject("A");
    a->AddComponent<Recorder>();
    // Empties the list as it counts, so each result covers just the ticks since the last call.
    auto count = [&] {
        auto e = Take();
        return std::count(e.begin(), e.end(), "A.FixedUpdate");
    };
    world.Tick(0.1f);
    EXPECT_EQ(count(), 5);
    world.GetTime().timeScale = 0;
    world.Tick(0.1f);
    EXPECT_EQ(count(), 0);
    world.GetTime().timeScale = 0.5f;
    world.Tick(0.08f);
    // 0.08 s at half speed is 0.04 s of game time, two steps of 0.02.
    EXPECT_EQ(count(), 2);
    world.GetTime().timeScale = 1;
    world.Tick(5.0f);  // a long stall is cut to a third of a second of game time
    // 0.333 / 0.02 is 16.7, and only whole steps run.
    EXPECT_EQ(count(), 16);
}

TEST_F(LifecycleTest, QuitReachesEveryComponentOnce) {
    world.CreateObject("A")->AddComponent<Recorder>();
    world.CreateObject("B")->AddComponent<Recorder>();
    world.Tick(0.01f);
    Take();
    world.Quit();
    // The second call must not reach the components again, so code may ask to quit more than once.
    world.Quit();
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.OnApplicationQuit", "B.OnApplicationQuit"}));
}

// The inactive object has the tag and the component too, so each search has something to leave
// out. Passing true to FindObjectsOfType takes it in.
TEST_F(LifecycleTest, FindingSeesActiveObjectsInCreationOrder) {
    auto* e1 = world.CreateObject("Hagwen");
    e1->SetTag("Enemy");
    auto* e2 = world.CreateObject("GrandPa");
    e2->SetTag("Enemy");
    auto* off = world.CreateObject("Off");
    off->SetTag("Enemy");
    off->SetActive(false);
    e1->AddComponent<Actor>();
    e2->AddComponent<Actor>();
    off->AddComponent<Actor>();

    EXPECT_EQ(world.FindWithTag("Enemy"), e1);
    EXPECT_EQ(world.FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{e1, e2}));
    EXPECT_EQ(world.FindObjectOfType<Actor>(), e1->GetComponent<Actor>());
    EXPECT_EQ(world.FindObjectsOfType<Actor>().size(), 2u);
    EXPECT_EQ(world.FindObjectsOfType<Actor>(true).size(), 3u);
    EXPECT_EQ(world.FindWithTag("Nothing"), nullptr);
    // The lookup by string goes by the registered name and finds the same component as the lookup
    // by type.
    EXPECT_EQ(e1->GetComponent("Actor"), e1->GetComponent<Actor>());
    EXPECT_EQ(e1->GetComponent<Recorder>(), nullptr);
}

// Ids of a scene file are kept when free; a destroyed object's id is gone for every search at
// once and may be reserved again before the object's memory goes.
TEST_F(LifecycleTest, FindByIdFollowsReservedIdsAndDestruction) {
    GameObject* a = world.CreateObject("A");
    GameObject* b = world.CreateObject("B", &a->GetTransform());
    EXPECT_EQ(world.FindById(a->Id()), a);
    EXPECT_EQ(world.FindById(b->Id()), b);
    // B was the last object made, so the next fresh id follows directly on its own.
    EXPECT_EQ(world.ReserveId(b->Id()), b->Id() + 1) << "a taken id gives a fresh one";
    EXPECT_EQ(world.ReserveId(500), 500u);
    const std::uint32_t aId = a->Id();
    const std::uint32_t bId = b->Id();
    world.Destroy(a);
    // No tick has run since Destroy, so the objects have left the id lookup although they still
    // exist in memory.
    EXPECT_EQ(world.FindById(aId), nullptr);
    EXPECT_EQ(world.FindById(bId), nullptr) << "children go with their parent";
    EXPECT_EQ(world.ReserveId(aId), aId) << "the id of a destroyed object is free again";
    EXPECT_EQ(world.FindById(12345), nullptr);
    // Finishes the destruction. Releasing the old object must not disturb lookups that come later.
    world.Tick(0.1f);
    GameObject* c = world.CreateObject("C");
    EXPECT_EQ(world.FindById(c->Id()), c);
    // The id is reserved but no object carries it, so nothing is found; this also shows that C was
    // not given the reserved number.
    EXPECT_EQ(world.FindById(aId), nullptr);
}

TEST_F(LifecycleTest, ObjectCannotBecomeItsOwnAncestor) {
    LogCapture log;
    auto* a = world.CreateObject("A");
    auto* b = world.CreateObject("B", &a->GetTransform());
    // The change is refused with a logged error and A stays a root. If it went through, walking up
    // the parents would never end.
    a->GetTransform().SetParent(&b->GetTransform());
    EXPECT_EQ(a->GetTransform().Parent(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "own child"));
}

// The preference store reaches the disk at the end of a frame: at most once a second of
// real time however often keys change, at once in the frame that asks for a scene change,
// and at quit.
class PrefsWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        PlayerPrefs::Store().Open(path);
        stamper = world.CreateObject("Stamper")->AddComponent<Actor>();
        // Stores the frame number in every Update, which leaves the store dirty each frame and
        // makes the value on disk tell which frame wrote it.
        stamper->onUpdate = [](Actor& a) { PlayerPrefs::SetInt("frame", a.updates); };
    }
    void TearDown() override {
        PlayerPrefs::Store().Open("");
        Log::SetConsole(true);
    }
    // The value on disk, or -1 before the first write.
    int OnDisk() const {
        // Reads the file through a store of its own, since the shared one would answer from memory
        // with values not yet written.
        PrefStore disk;
        disk.Open(path);
        return disk.GetInt("frame", -1);
    }
    // Frames of 0.25 s; the frames (1-based) after which the disk had caught up.
    std::vector<int> WrittenFrames(int frames) {
        std::vector<int> written;
        for (int i = 1; i <= frames; ++i) {
            world.Tick(0.25f);
            // The stamper has changed the key during this tick, so a store that is no longer dirty
            // must have been written at the end of it.
            if (!PlayerPrefs::Store().Dirty()) written.push_back(i);
        }
        return written;
    }

    testing_support::TempDir dir;
    // Built from dir, which therefore has to be declared before it.
    std::string path = dir.File("prefs.json");
    World world;
    Actor* stamper = nullptr;
};

TEST_F(PrefsWriteTest, AKeySetEveryFrameIsWrittenAtMostOnceASecond) {
    // The first change is written at once. After that, four frames of 0.25 s make up the second
    // that has to pass between writes.
    EXPECT_EQ(WrittenFrames(9), (std::vector<int>{1, 5, 9}));
    EXPECT_EQ(OnDisk(), 9);
    world.GetTime().SetTimeScale(0);  // real time, not game time, paces the writes
    // Frame 9 wrote last, so the fourth frame from here is the next one due. Update keeps running
    // at a time scale of 0; otherwise the store would stay clean and the first three frames would
    // be listed as well.
    EXPECT_EQ(WrittenFrames(4), (std::vector<int>{4}));
}

TEST_F(PrefsWriteTest, TheFrameThatAsksForASceneChangeWritesAtOnce) {
    WrittenFrames(1);
    // Replaces the stamper's callback with one that still sets the key, so there is something to
    // write in the same frame that asks for the new scene.
    stamper->onUpdate = [this](Actor& a) {
        PlayerPrefs::SetInt("frame", a.updates);
        if (a.updates == 2) world.LoadScene(testing_support::Fixture("scenes/RoundTrip.json"));
    };
    world.Tick(0.25f);
    EXPECT_FALSE(PlayerPrefs::Store().Dirty());
    EXPECT_EQ(OnDisk(), 2) << "written before the scene changed, though a second had not passed";
    // The load happens within the same tick that asked for it, after the write. The stamper
    // belongs to the old scene and is not used past this point.
    EXPECT_EQ(world.SceneName(), "RoundTrip");
}

TEST_F(PrefsWriteTest, QuitWritesWhatTheLastFrameChanged) {
    WrittenFrames(2);
    // The second frame came only 0.25 s after the first write, so its value is still waiting in
    // memory. Quit must not lose it.
    EXPECT_EQ(OnDisk(), 1);
    world.Quit();
    EXPECT_EQ(OnDisk(), 2);
}

}  // namespace
