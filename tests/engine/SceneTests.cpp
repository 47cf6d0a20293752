// Scene files: loading, writing back, references, templates, bad input and scene changes.
#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneIO.h"
#include "engine/scene/Template.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace engine;

// Declared at global scope, ahead of the EnumNames specialisation that needs it. That
// specialisation belongs to namespace engine and cannot be written inside the unnamed namespace
// below.
enum class Mode { Practice, Easy, Normal, Hard };
template <>
struct engine::EnumNames<Mode> {
    // These strings are how scene files spell the values. A name that is not listed, such as
    // "Nightmare" in the bad-enum case, is reported as an unknown value.
    static constexpr std::pair<const char*, Mode> values[] = {
        {"Practice", Mode::Practice}, {"Easy", Mode::Easy}, {"Normal", Mode::Normal}, {"Hard", Mode::Hard}};
};

namespace {

// A plain struct, not a component, which becomes a field type through its own Reflect. Its members
// are addressed through the list that holds them, so an error in the first entry's reference names
// 'entries[0].point'.
struct Entry {
    std::string title;
    Ref<GameObject> point;
    static void Reflect(Fields<Entry>& f) { f.Field("title", &Entry::title).Field("point", &Entry::point); }
};

// Carries one field for each kind of value these tests load: numbers, text, vector, colour, enum,
// list of structs, references to an object and to a component, and a template. A new kind of field
// needs a member here, a line in Reflect and a value in the round-trip scene to be covered.
class Everything : public Component {
public:
    int count = 0;
    float speed = 1;
    bool on = false;
    std::string label;
    Vec3 offset{0, 0, 0};
    Color tint = Color::White();
    Mode mode = Mode::Practice;
    std::vector<Entry> entries;
    Ref<GameObject> target;
    Ref<Everything> peer;
    Template spawn;
    // Not reflected, so it is neither loaded nor dumped. It stays at -1 until Awake runs, which
    // tells a hook that never ran from one that ran and found no target (0).
    int awakeSawTarget = -1;

    // Records what the hook can see at the moment it runs. If references were resolved after
    // Awake, this would store 0 even though the target looks right later.
    void Awake() override { awakeSawTarget = target ? 1 : 0; }

    // The strings are the keys under "fields" in a scene file. A key that is not registered here
    // is reported as an unknown field.
    static void Reflect(TypeBuilder<Everything>& t) {
        t.Field("count", &Everything::count)
            .Field("speed", &Everything::speed)
            .Field("on", &Everything::on)
            .Field("label", &Everything::label)
            .Field("offset", &Everything::offset)
            .Field("tint", &Everything::tint)
            .Field("mode", &Everything::mode)
            .Field("entries", &Everything::entries)
            .Field("target", &Everything::target)
            .Field("peer", &Everything::peer)
            .Field("spawn", &Everything::spawn);
    }
};

class SceneTest : public ::testing::Test {
protected:
    // The asset root and the template cache are shared by the whole process, so each test points
    // the root at the fixture assets and then empties the cache. A template cached under another
    // root could otherwise be served in place of the fixture's.
    void SetUp() override {
        Log::SetConsole(false);
        Registry::Get().Register<Everything>("Everything");
        Assets::SetRoot(testing_support::Fixture("assets"));
        Template::ClearCache();
    }
    // Puts the shared state back for the tests that follow, and empties the cache again so that no
    // fixture template outlives the fixture root.
    void TearDown() override {
        Assets::SetRoot(testing_support::ShippedAssets());
        Template::ClearCache();
        Log::SetConsole(true);
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
    // function that returns one. After a failed write the path still comes back, and the load that
    // follows fails too.
    std::string WriteScene(const std::string& name, const std::string& text) {
        std::string path = dir.File(name + ".json");
        EXPECT_TRUE(Files::WriteAtomic(path, text));
        return path;
    }
    testing_support::TempDir dir;
    LogCapture log;
};

TEST_F(SceneTest, LoadsEveryKindOfField) {
    World world;
    ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/RoundTrip.json")));
    // The text after << is only evaluated when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    EXPECT_EQ(world.SceneName(), "RoundTrip");

    GameObject* controller = world.FindWithTag("GameController");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->Id(), 1u);
    auto* e = controller->GetComponent<Everything>();
    // ASSERT rather than EXPECT, because everything below dereferences this pointer.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->count, 7);
    EXPECT_FLOAT_EQ(e->speed, 2.5f);
    EXPECT_TRUE(e->on);
    EXPECT_EQ(e->label, "Hall");
    EXPECT_EQ(e->offset, Vec3(0.5f, 1, -2));
    // A channel given as a byte becomes a fraction of 255, so the comparison allows for float
    // rounding.
    EXPECT_NEAR(e->tint.g, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(e->tint.a, 64 / 255.0f, 1e-6);
    EXPECT_EQ(e->mode, Mode::Hard);
    ASSERT_EQ(e->entries.size(), 2u);
    EXPECT_EQ(e->entries[0].point.Get(), world.FindById(3));
    // The second entry holds no object, and an empty Ref tests as false.
    EXPECT_FALSE(e->entries[1].point);
    // The inactive child is still referenced, though searches do not see it.
    ASSERT_TRUE(e->target);
    EXPECT_EQ(e->target->Name(), "Lamp");
    EXPECT_EQ(world.Find("Lamp"), nullptr);
    EXPECT_EQ(e->target->Layer(), 2);
    EXPECT_EQ(e->target->GetTransform().Position(), Vec3(1, 5, 3));
    EXPECT_EQ(e->peer.Get(), world.FindById(3)->GetComponent<Everything>());
    // A reference may point to a disabled component: being switched off does not stop it from
    // resolving.
    EXPECT_FALSE(e->peer->Enabled());
    EXPECT_EQ(e->spawn.Name(), "Crate");
    // Fields and references are in place before the first hook runs.
    EXPECT_EQ(e->awakeSawTarget, 1);
    EXPECT_NEAR(controller->GetTransform().Forward().x, 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(world.SceneSettings()["agentRadius"].get<float>(), 0.3f);
}

// Compares two dumps as text instead of walking both worlds: whatever the loader loses or changes
// shows up as a difference. The tick before the first dump means the scene has already run a frame
// when it is written.
TEST_F(SceneTest, DumpLoadsBackToTheSameScene) {
    World first;
    ASSERT_TRUE(first.LoadSceneNow(testing_support::Fixture("scenes/RoundTrip.json")));
    first.Tick(0.02f);
    std::string dumped = SceneIO::DumpScene(first).dump(2);

    World second;
    ASSERT_TRUE(second.LoadSceneNow(WriteScene("RoundTrip", dumped)));
    EXPECT_EQ(SceneIO::DumpScene(second).dump(2), dumped);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SceneTest, RunDumpsTellWhereTheClockStoodAndLoadBack) {
    World first;
    ASSERT_TRUE(first.LoadSceneNow(testing_support::Fixture("scenes/RoundTrip.json")));
    // Four steps of 0.25 add up to exactly 1.0 in binary floating point, so the game time can be
    // compared for equality. The fifth tick runs at time scale 0: it raises the frame count to 5
    // and leaves the game time at 1.0.
    for (int i = 0; i < 4; ++i) first.Tick(0.25f);
    first.GetTime().timeScale = 0;
    first.Tick(0.25f);
    const std::string path = dir.File("run.json");
    ASSERT_TRUE(SceneIO::WriteFile(first, path));
    Json written = Json::parse(*Files::ReadAll(path));
    EXPECT_EQ(written["time"]["timeScale"], 0.0);
    EXPECT_EQ(written["time"]["gameTime"], 1.0);
    EXPECT_EQ(written["time"]["frameCount"], 5);
    // Right after the settings, the rest as DumpScene writes it.
    std::vector<std::string> keys;
    // Depends on Json keeping its keys in the order they were written. Sorted keys would put
    // "objects" ahead of "settings" and "time", and the comparison below would fail.
    for (auto& [key, value] : written.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "settings", "time", "objects"}));
    EXPECT_EQ(written["objects"], SceneIO::DumpScene(first)["objects"]);

    // A scene read from it starts its own clock.
    World second;
    ASSERT_TRUE(second.LoadSceneNow(path));
    // The file says time scale 0 and game time 1.0, yet the new world starts at 1 and 0: the
    // "time" block is information for the reader, not state to restore.
    EXPECT_EQ(second.GetTime().timeScale, 1);
    EXPECT_EQ(second.GetTime().gameTime, 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SceneTest, TemplateCopiesKeepTheirInnerReferences) {
    World world;
    ASSERT_TRUE(world.LoadSceneNow(testing_support::Fixture("scenes/RoundTrip.json")));
    auto* e = world.FindWithTag("GameController")->GetComponent<Everything>();
    // One copy is made without a parent and one under an existing object, so both forms of
    // Instantiate have to remap the references inside the template.
    GameObject* a = world.Instantiate(e->spawn, Vec3(5, 0, 0), Math::Euler(0, 180, 0));
    GameObject* b = world.Instantiate(e->spawn, Vec3(-5, 0, 0), Quat(1, 0, 0, 0), &world.FindById(3)->GetTransform());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->Id(), b->Id());
    // The target must be this copy's own "Lid". If references were copied unchanged, both copies
    // would point at the same object.
    EXPECT_EQ(a->GetComponent<Everything>()->target.Get(), &a->GetTransform().Find("Lid")->GetGameObject());
    EXPECT_EQ(b->GetComponent<Everything>()->target->GetTransform().Parent(), &b->GetTransform());
    // The position asked for is the one Position() gives back, also for the copy that was made
    // under a parent.
    EXPECT_EQ(b->GetTransform().Position(), Vec3(-5, 0, 0));
    EXPECT_EQ(world.FindGameObjectsWithTag("Pickable").size(), 2u);

    // Copying a live object: references inside go to the copy, outside ones stay.
    GameObject* original = world.FindWithTag("GameController");
    // The controller's target is its own child, so the copy must point at the copied child. Its
    // peer sits on object 3, outside the copied tree, so original and copy share it.
    GameObject* copy = world.Instantiate(*original, Vec3(0, 0, 9), Quat(1, 0, 0, 0));
    auto* ce = copy->GetComponent<Everything>();
    EXPECT_EQ(copy->Name(), "Controller(Clone)");
    EXPECT_EQ(ce->target->GetTransform().Parent(), &copy->GetTransform());
    EXPECT_EQ(ce->peer.Get(), world.FindById(3)->GetComponent<Everything>());
    EXPECT_TRUE(log.Lines().empty());
}

// Each case puts one faulty entry beside a good one and expects the load to succeed with exactly
// one recorded problem. An entry with two faults would break the count, so keep new cases to a
// single mistake.
TEST_F(SceneTest, BadEntriesAreReportedAndTheRestLoads) {
    struct Case {
        const char* name;
        std::string object;  // the object entry under test, next to a good one
        std::string message;  // expected in the error, with the object's name
    };
    // The messages are fragments, searched for within the logged line. Where a case spells out
    // object, component and field, the wording of that location is checked as well.
    const std::vector<Case> cases = {
        {"unknown type", R"({"name": "Bad", "components": [{"type": "NoSuchType"}]})", "NoSuchType"},
        {"unknown field", R"({"name": "Bad", "components": [{"type": "Everything", "fields": {"nope": 1}}]})",
         "object 'Bad', component 'Everything', field 'nope': unknown field"},
        {"wrong kind", R"({"name": "Bad", "components": [{"type": "Everything", "fields": {"count": "seven"}}]})",
         "field 'count': expected a whole number"},
        {"fraction for int", R"({"name": "Bad", "components": [{"type": "Everything", "fields": {"count": 1.5}}]})",
         "field 'count'"},
        {"bad enum", R"({"name": "Bad", "components": [{"type": "Everything", "fields": {"mode": "Nightmare"}}]})",
         "field 'mode': unknown value"},
        {"dangling ref", R"({"name": "Bad", "components": [{"type": "Everything", "fields": {"target": {"object": 99}}}]})",
         "field 'target': reference to object 99 does not resolve"},
        {"ref in list", R"({"name": "Bad", "components": [{"type": "Everything", "fields": {"entries": [{"point": {"object": 42}}]}}]})",
         "field 'entries[0].point'"},
        {"wrong component", R"({"name": "Bad", "components": [{"type": "Everything", "fields": {"peer": {"object": 1}}}]})",
         "has no component"},
        {"missing template", R"({"name": "Bad", "components": [{"type": "Everything", "fields": {"spawn": {"template": "Nope"}}}]})",
         "field 'spawn'"},
        {"template outside its folder", R"({"name": "Bad", "components": [{"type": "Everything", "fields": {"spawn": {"template": "../scenes/S"}}}]})",
         "Template '../scenes/S' is not a plain name"},
        {"bad vector", R"({"name": "Bad", "position": [1, 2]})", "object 'Bad', field 'position'"},
        {"bad layer", R"({"name": "Bad", "layer": "Nowhere"})", "unknown layer"},
        {"duplicate id", R"({"id": 1, "name": "Bad"})", "used twice"},
        {"not an object", R"(42)", "must be a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture lasts for the whole test, so without this the lines of an earlier case could
        // satisfy the checks of the next one.
        log.Clear();
        // The good object takes id 1 on purpose. The "wrong component" case refers to it and finds
        // an object without the component, and the "duplicate id" case claims the same number
        // again.
        std::string path = WriteScene("Bad", R"({"objects": [{"id": 1, "name": "Good", "tag": "Keep"}, )" + c.object + "]}");
        World world;
        // A bad entry does not make the load fail. False is kept for files that cannot be read as
        // a scene at all.
        ASSERT_TRUE(world.LoadSceneNow(path));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << (log.Lines().empty() ? "no log" : log.Lines()[0].text);
        EXPECT_TRUE(log.Contains(LogLevel::Error, path));
        EXPECT_NE(world.FindWithTag("Keep"), nullptr);
        // One line per problem, kept with the object it belongs to (the scene validator
        // names the object by it).
        ASSERT_EQ(world.LoadProblems().size(), 1u);
        EXPECT_EQ(world.LoadProblems()[0].text, log.Lines()[0].text);
        // The full text is the place followed by the detail, so the detail must be its exact
        // ending.
        EXPECT_TRUE(world.LoadProblems()[0].text.ends_with(world.LoadProblems()[0].detail));
        // The recorded id has to lead back to the faulty object, even in the duplicate case, where
        // the id written in the file belongs to "Good".
        const GameObject* owner = world.FindById(world.LoadProblems()[0].objectId);
        // Entries that are JSON objects start with a brace and still create an object to blame.
        // The bare 42 creates none, so its id must resolve to nothing.
        if (c.object.front() == '{') {
            ASSERT_NE(owner, nullptr);
            EXPECT_EQ(owner->Name(), "Bad");
        } else {
            EXPECT_EQ(owner, nullptr);
        }
    }
}

// Covers text that does not parse, valid JSON with the wrong outermost type, an empty file, an
// unknown scene name and a path with no file behind it.
TEST_F(SceneTest, UnreadableSceneFilesAreRefused) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not json", "{ objects: "}, {"not an object", "[]"}, {"empty", ""}};
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        World world;
        EXPECT_FALSE(world.LoadSceneNow(WriteScene("Broken", text)));
    }
    World world;
    EXPECT_FALSE(world.LoadSceneNow("NoSuchScene"));
    EXPECT_FALSE(world.LoadSceneNow(dir.File("missing.json")));
}

TEST_F(SceneTest, SceneChangesHappenAtTheEndOfTheFrameAndKeepMarkedObjects) {
    World world;
    ASSERT_TRUE(world.LoadSceneNow("First"));
    EXPECT_EQ(world.SceneBuildIndex(), 0);
    GameObject* keeper = world.CreateObject("Keeper");
    world.DontDestroyOnLoad(keeper);
    // Ref goes false once its object is destroyed, so it can be tested after the scene change. A
    // raw pointer would dangle there.
    Ref<GameObject> keep(keeper);
    Ref<GameObject> first(world.Find("FirstThing"));

    // Scenes can be asked for by build index as well as by name. Index 1 is "Second", as "First"
    // reported 0.
    world.LoadScene(1);
    EXPECT_TRUE(first);  // nothing changes until the frame ends
    world.Tick(0.01f);
    EXPECT_FALSE(first);
    EXPECT_TRUE(keep);
    EXPECT_EQ(world.SceneName(), "Second");
    EXPECT_NE(world.Find("SecondThing"), nullptr);

    world.LoadScene("NoSuchScene");  // logged, nothing changes
    world.Tick(0.01f);
    EXPECT_EQ(world.SceneName(), "Second");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchScene"));
}

TEST_F(SceneTest, BackgroundLoadReportsProgressAndWaitsForActivation) {
    World world;
    // Makes the load advance in step with the ticks, so two of them are enough to reach the
    // waiting point and the progress can be checked exactly.
    world.SetDeterministicLoads(true);
    ASSERT_TRUE(world.LoadSceneNow("First"));
    auto op = world.LoadSceneAsync("Second");
    // Holds the finished load back. Progress then stops at 0.9 and the old scene stays current,
    // however ready the new one is.
    op->allowSceneActivation = false;
    EXPECT_FALSE(op->IsDone());
    world.Tick(0.01f);
    world.Tick(0.01f);
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(world.SceneName(), "First");
    op->allowSceneActivation = true;
    // Granting permission changes nothing by itself: the switch happens in the next tick, and only
    // then is the operation done with progress 1.
    world.Tick(0.01f);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(world.SceneName(), "Second");
}

}  // namespace
