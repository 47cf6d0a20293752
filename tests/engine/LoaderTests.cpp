// Every JSON loader of ours against values of every wrong kind and numbers that do not
// fit: nothing throws, the error line says where the value was, and the rest still loads.
#include "engine/anim/AnimatorController.h"
#include "engine/audio/Synth.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/services/ads/AdSettings.h"
#include "engine/services/notifications/NotificationSchedule.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Reflect.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

using namespace engine;

// Declared outside the unnamed namespace because the EnumNames specialization below needs it, and
// a specialization of an engine template cannot be written inside an unnamed namespace here.
enum class ProbeMode { Calm = 0, Loud = 1 };
template <>
struct engine::EnumNames<ProbeMode> {
    // The text a file holds for each value. The probe document says "Loud"; the "x" of the Text
    // kind matches neither name, which is why the row for 'mode' accepts nothing.
    static constexpr std::pair<const char*, ProbeMode> values[] = {{"Calm", ProbeMode::Calm}, {"Loud", ProbeMode::Loud}};
};

namespace {

// A component with one field for each sort of value a scene file can give to a field, so that one
// object takes the reader through all of them. Its label also marks the object that has to
// survive.
class LoaderProbe : public Component {
public:
    int count = 0;
    std::uint32_t mask = 0;
    float speed = 0;
    bool on = false;
    std::string label;
    Vec3 offset{0, 0, 0};
    Color tint = Color::White();
    ProbeMode mode = ProbeMode::Calm;
    // Written in the file as {"object": 2}, the id of another object in the same document; null is
    // accepted as well and leaves no error.
    Ref<GameObject> target;
    std::vector<int> list;

    // The names given here are the keys under "fields" in the scene document and also the names
    // the error lines quote, so renaming one means changing the document and the table of members
    // with it.
    static void Reflect(TypeBuilder<LoaderProbe>& t) {
        t.Field("count", &LoaderProbe::count)
            .Field("mask", &LoaderProbe::mask)
            .Field("speed", &LoaderProbe::speed)
            .Field("on", &LoaderProbe::on)
            .Field("label", &LoaderProbe::label)
            .Field("offset", &LoaderProbe::offset)
            .Field("tint", &LoaderProbe::tint)
            .Field("mode", &LoaderProbe::mode)
            .Field("target", &LoaderProbe::target)
            .Field("list", &LoaderProbe::list);
    }
};

// The kinds of value a file can hold, each put in turn where a loader reads a member.
enum Kind : unsigned {
    // Each kind is one bit, so the kinds a member accepts can be joined with | and tested with a
    // single &.
    Null = 1 << 0,
    Flag = 1 << 1,
    Whole = 1 << 2,     // 7
    Negative = 1 << 3,  // -1
    Fraction = 1 << 4,  // 2.5
    Huge = 1 << 5,      // 1e300: beyond a float
    Beyond = 1 << 6,    // 2^64 - 1: beyond every signed integer
    Text = 1 << 7,      // "x"
    List = 1 << 8,
    Object = 1 << 9,
};
// Built once, on the first call, and then shared by all members. The list is [1] and the object is
// {"a": 1}: the list is a good value for a field of ints, while the object holds no key that the
// loaders here read, so where an object is accepted it counts as one with everything left out.
const std::vector<std::pair<Kind, Json>>& Kinds() {
    static const std::vector<std::pair<Kind, Json>> kinds = {
        {Null, nullptr},      {Flag, true},          {Whole, 7},       {Negative, -1},         {Fraction, 2.5},
        {Huge, 1e300},        {Beyond, UINT64_MAX},  {Text, "x"},      {List, Json::array({1})}, {Object, Json{{"a", 1}}},
    };
    return kinds;
}
// Huge is left out because 1e300 is past the largest float, about 3.4e38, while 2^64 is only about
// 1.8e19.
constexpr unsigned Floats = Whole | Negative | Fraction | Beyond;  // 2^64 fits a float
constexpr unsigned Positive = Whole | Fraction | Beyond;        // floats of 0 and more

// A loader run on a document: true when the part that was left alone loaded.
using Load = std::function<bool(const Json& doc, const std::string& file)>;

// One loader under test with a document it reads without complaint. The test damages a copy of doc
// in one place at a time and hands it to load, so load must judge only the part that no row of the
// table touches.
struct Loader {
    const char* name;
    std::string file;  // the name its lines give
    Json doc;          // a good document
    Load load;
    // The level at which this loader reports a bad value. Lines of other levels are not looked at
    // when a damaged document is judged.
    LogLevel level = LogLevel::Error;
};

// One place in a good document and what may stand there. The loader is matched by its name, so a
// row whose name fits no Loader would be passed over without a failure.
struct Member {
    const char* loader;
    // A JSON pointer: "/objects/0/position/1" is the second number of the first object's position.
    const char* pointer;  // where the value goes
    // Zero means that all ten kinds must be reported, either because the member needs a particular
    // text or range, or because a bare value cannot replace what stood there.
    unsigned accepted;    // the kinds that are fine there
    // Looked for as a part of the line. Some texts stop before the closing quote, as in "field
    // 'components", so that they fit both the member itself and an entry inside it, such as
    // 'components[0]'.
    const char* where;    // follows "FILE: " in the error line
};

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        // A scene names its components by type, so without this entry "LoaderProbe" would be
        // unknown and even the good scene would log an error.
        Registry::Get().Register<LoaderProbe>("LoaderProbe");
    }
    void TearDown() override {
        // The build list loader points Assets at the temporary directory, which goes away with the
        // fixture; later tests need the shipped root again.
        Assets::SetRoot(testing_support::ShippedAssets());
        Log::SetConsole(true);
    }
    // Writes a document for the loaders that take a path. The same name is written again for every
    // damaged copy, so each run replaces the file of the one before. The returned path ends in the
    // name, which is what the test looks for in the lines.
    std::string Write(const std::string& name, const Json& doc) {
        const std::string path = dir.File(name);
        EXPECT_TRUE(Files::WriteAtomic(path, doc.dump(2)));
        return path;
    }

    // Builds the table of loaders. Each document has a part that is damaged and a later part
    // marked "Kept", "kept" or similar, so finding the later part shows that the loader went on
    // past the bad value. Several lambdas hold this fixture, so the list must not outlive it.
    std::vector<Loader> Loaders() {
        std::vector<Loader> loaders;
        // The Sentinel is the second object: it is reached only if the loader carries on after the
        // damaged first one. It is also what 'target' refers to by id 2.
        loaders.push_back({"scene", "Probe.json", Json::parse(R"({"objects": [
            {"id": 1, "name": "Probe", "tag": "T", "layer": 0, "active": true, "kept": false,
             "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1],
             "components": [{"type": "LoaderProbe", "enabled": true, "fields": {
                 "count": 1, "mask": 1, "speed": 1, "on": true, "label": "a", "offset": [0, 0, 0],
                 "tint": [1, 1, 1, 1], "mode": "Loud", "target": {"object": 2}, "list": [1, 2]}}],
             "children": [{"name": "Child"}]},
            {"id": 2, "name": "Sentinel", "tag": "Keep",
             "components": [{"type": "LoaderProbe", "fields": {"label": "kept"}}]}]})"),
                           [this](const Json& doc, const std::string& name) {
                               // A new World for each run, so a Sentinel left from an earlier load
                               // cannot be found in place of this one.
                               World world;
                               // A wrong value inside the scene must not make the load as a whole
                               // fail; false is kept for a file that cannot be read as a scene at
                               // all, as the last test expects.
                               EXPECT_TRUE(world.LoadSceneNow(Write(name, doc)));
                               GameObject* kept = world.FindWithTag("Keep");
                               return kept && kept->GetComponent<LoaderProbe>()->label == "kept";
                           }});
        // "Second" must keep index 1 even when the first entry is bad. With 7 in place of "First",
        // dropping the entry and closing the gap would move "Second" to 0 and renumber the scenes
        // after it.
        loaders.push_back({"build list", "build.json", Json::parse(R"({"scenes": ["First", "Second"]})"),
                           [this](const Json& doc, const std::string& name) {
                               Files::MakeDirs(dir.File("scenes"));
                               EXPECT_TRUE(Files::WriteAtomic(dir.File("scenes/" + name), doc.dump()));
                               Assets::SetRoot(dir.Path());
                               return Assets::BuildIndexOf("Second") == 1;
                           }});
        // The parameter and the state called "Spare" are used by no transition, so spoiling their
        // names costs nothing else. The first transition is the one that gets damaged, the last
        // one has to stay.
        loaders.push_back({"animator controller", "ProbeController.json", Json::parse(R"({
            "parameters": [{"name": "Spare", "default": false}, {"name": "Go"}],
            "states": [{"name": "A", "speed": 1}, {"name": "B", "clip": null}, {"name": "Spare"}, {"name": "Kept"}],
            "defaultState": "A",
            "transitions": [{"from": "A", "to": "B", "exitTime": 1, "conditions": [{"parameter": "Go", "equals": true}]},
                            {"from": "A", "to": "Kept", "conditions": [{"parameter": "Go"}]}]})"),
                           [](const Json& doc, const std::string& file) {
                               // The document is parsed straight from memory; file serves only as
                               // the name in the error lines.
                               auto c = AnimatorController::Parse(doc, "Probe", file);
                               // The target is compared with what FindState gives, not with a
                               // fixed 3, because the index of "Kept" may differ once a state
                               // before it has been refused. The >= 0 comes first so that two
                               // failed lookups cannot pass as equal.
                               return c && c->FindState("Kept") >= 0 && !c->transitions.empty() &&
                                      c->transitions.back().to == c->FindState("Kept");
                           }});
        // The second curve and the second event are the ones to survive. With length 2, the event
        // at 1 lies inside the clip, but a time of 7 for the first event does not.
        loaders.push_back({"animation clip", "ProbeClip.json", Json::parse(R"({"loop": false, "length": 2,
            "curves": [{"path": "", "property": "position", "keys": [{"time": 0, "value": [0, 0, 0]}]},
                       {"path": "Kept", "property": "scale", "keys": [{"time": 1, "value": [1, 1, 1]}]}],
            "events": [{"time": 0.5, "function": "Ring", "argument": 1}, {"time": 1, "function": "Kept"}]})"),
                           [](const Json& doc, const std::string& file) {
                               // Carries the file name into the parser, so that its lines can say
                               // where they come from.
                               ReadPlace at(file);
                               auto clip = AnimationClip::Parse(doc, "Probe", at);
                               return clip && !clip->curves.empty() && clip->curves.back().path == "Kept" &&
                                      std::any_of(clip->events.begin(), clip->events.end(),
                                                  [](const AnimationEvent& e) { return e.function == "Kept"; });
                           }});
        // The countdown of 12 under "rewarded" is the part left alone, as no row of the table
        // points there; the settings come back even when other members are refused.
        loaders.push_back({"ad settings", "ads.json", Json::parse(R"({"initLatency": 0.5,
            "adapters": [{"name": "A", "state": 1}],
            "interstitial": {"loadLatency": 1, "fillRate": 1, "countdown": 5},
            "rewarded": {"countdown": 12},
            "reward": {"amount": 1, "type": "R"}, "rewardAfterClose": false,
            "failures": [{"format": "banner", "count": 1, "code": 3}]})"),
                           [](const Json& doc, const std::string& file) {
                               return ads::ReadAdSettings(doc, file).rewarded.countdown == 12;
                           }});
        // Both entries are complete, so whatever is logged after a change comes from that change.
        // The second is read back from Pending to show that losing the first does not stop the
        // reading.
        loaders.push_back({"notification schedule", "notifications.json", Json::parse(R"({"nextId": 3, "pending": [
            {"id": 1, "dueUtcTicks": 10, "title": "probe", "text": "t", "smallIcon": "s", "largeIcon": "l",
             "smallIconColor": [0, 0.5, 1, 1]},
            {"id": 2, "dueUtcTicks": 20, "title": "kept", "text": "t", "smallIcon": "s", "largeIcon": "l",
             "smallIconColor": [0, 0.5, 1, 1]}]})"),
                           [this](const Json& doc, const std::string& name) {
                               NotificationSchedule schedule;
                               schedule.Open(Write(name, doc));
                               return !schedule.Pending().empty() && schedule.Pending().back().notification.title == "kept";
                           },
                           LogLevel::Warning});
        // The keys are layer numbers written as text. Damage goes to 30, and 31 must still get its
        // name.
        loaders.push_back({"layer names", "layers.json", Json::parse(R"({"30": "ProbeLayer", "31": "KeptLayer"})"),
                           [this](const Json& doc, const std::string& name) {
                               Layers::LoadNames(Write(name, doc));
                               return Layers::NameToLayer("KeptLayer") == 31;
                           }});
        // A sound is made whole or not at all, so there "the rest" is the refusal's reason.
        loaders.push_back({"sound generator", "probe-sound.json", Json::parse(R"({"length": 0.1, "rate": 8000, "seed": 1, "peak": 0.5,
            "loopable": false, "layers": [{"type": "tone", "freq": 100, "gain": 1,
                "envelope": {"decay": 1}, "repeat": {"count": 2, "every": 0.05}}]})"),
                           [](const Json& doc, const std::string& file) {
                               // Synthesize hands its reason back as text and does not log it, so
                               // the lambda writes the line in the form of the other loaders, with
                               // the file name first. The good document must therefore succeed, or
                               // the log would not be empty.
                               std::string error;
                               if (!Synthesize(doc, error)) Log::Error("{}: {}", file, error);
                               // Nothing partial is left to look at after a refusal, so for this
                               // loader the log alone decides.
                               return true;
                           }});
        return loaders;
    }

    testing_support::TempDir dir;
    // Catches lines for the whole life of the fixture, so the tests clear it before each load they
    // judge.
    LogCapture log;
};

// Each row is tried with all ten kinds. The row for an object's id accepts only Whole: 7 loads
// quietly, while -1, 2.5, 2^64 - 1 and the rest must give a line with "object 'Probe', field
// 'id'". The row for the name cannot quote the object, since the name is what was spoilt. Huge is
// accepted in one row, reward.amount. For a member inside a list the place usually carries its
// index, but a clip's key value is reported as a whole. A new row needs a pointer into the
// loader's good document.
const Member kMembers[] = {
    // Scene files: the object entry, its transform, its component entry and the codecs.
    {"scene", "/objects/0/name", Text, "field 'name'"},
    {"scene", "/objects/0/id", Whole, "object 'Probe', field 'id'"},
    {"scene", "/objects/0/tag", Text, "object 'Probe', field 'tag'"},
    {"scene", "/objects/0/layer", Whole, "object 'Probe', field 'layer'"},
    {"scene", "/objects/0/active", Flag, "object 'Probe', field 'active'"},
    {"scene", "/objects/0/kept", Flag, "object 'Probe', field 'kept'"},
    {"scene", "/objects/0/position", 0, "object 'Probe', field 'position'"},
    {"scene", "/objects/0/position/1", Floats, "object 'Probe', field 'position[1]'"},
    {"scene", "/objects/0/rotation/3", Floats, "object 'Probe', field 'rotation[3]'"},
    {"scene", "/objects/0/scale", 0, "object 'Probe', field 'scale'"},
    {"scene", "/objects/0/components", 0, "object 'Probe', field 'components"},
    {"scene", "/objects/0/components/0", 0, "object 'Probe', field 'components[0]"},
    {"scene", "/objects/0/components/0/type", 0, "object 'Probe', field 'components[0]"},
    {"scene", "/objects/0/components/0/enabled", Flag, "object 'Probe', component 'LoaderProbe', field 'enabled'"},
    {"scene", "/objects/0/components/0/fields", 0, "object 'Probe', component 'LoaderProbe'"},
    {"scene", "/objects/0/components/0/fields/count", Whole | Negative,
     "object 'Probe', component 'LoaderProbe', field 'count'"},
    {"scene", "/objects/0/components/0/fields/mask", Whole, "object 'Probe', component 'LoaderProbe', field 'mask'"},
    {"scene", "/objects/0/components/0/fields/speed", Floats, "object 'Probe', component 'LoaderProbe', field 'speed'"},
    {"scene", "/objects/0/components/0/fields/on", Flag, "object 'Probe', component 'LoaderProbe', field 'on'"},
    {"scene", "/objects/0/components/0/fields/label", Text, "object 'Probe', component 'LoaderProbe', field 'label'"},
    {"scene", "/objects/0/components/0/fields/offset/2", Floats,
     "object 'Probe', component 'LoaderProbe', field 'offset[2]'"},
    {"scene", "/objects/0/components/0/fields/tint", 0, "object 'Probe', component 'LoaderProbe', field 'tint'"},
    {"scene", "/objects/0/components/0/fields/mode", 0, "object 'Probe', component 'LoaderProbe', field 'mode'"},
    {"scene", "/objects/0/components/0/fields/target", Null, "object 'Probe', component 'LoaderProbe', field 'target'"},
    {"scene", "/objects/0/components/0/fields/target/object", 0,
     "object 'Probe', component 'LoaderProbe', field 'target"},
    {"scene", "/objects/0/components/0/fields/list", List, "object 'Probe', component 'LoaderProbe', field 'list"},
    {"scene", "/objects/0/components/0/fields/list/1", Whole | Negative,
     "object 'Probe', component 'LoaderProbe', field 'list[1]'"},
    {"scene", "/objects/0/children", 0, "object 'Probe', field 'children"},
    {"scene", "/objects/0/children/0", Object, "object 'Probe', field 'children[0]'"},
    {"scene", "/objects/0", Object, "field 'objects[0]'"},
    // The build list.
    {"build list", "/scenes/0", Text, "field 'scenes[0]'"},
    // Animator controllers and clips.
    {"animator controller", "/parameters/0/name", Text, "field 'parameters[0].name'"},
    {"animator controller", "/parameters/0/default", Flag, "field 'parameters[0].default'"},
    {"animator controller", "/states/2/name", Text, "field 'states[2].name'"},
    {"animator controller", "/states/0/speed", Positive, "field 'states[0].speed'"},
    {"animator controller", "/states/1/clip", Null, "field 'states[1].clip'"},
    {"animator controller", "/defaultState", 0, "field 'defaultState'"},
    {"animator controller", "/transitions/0/from", 0, "field 'transitions[0]"},
    {"animator controller", "/transitions/0/exitTime", Positive, "field 'transitions[0].exitTime'"},
    {"animator controller", "/transitions/0/conditions", 0, "field 'transitions[0].conditions"},
    {"animator controller", "/transitions/0/conditions/0/equals", Flag, "field 'transitions[0].conditions[0].equals'"},
    {"animation clip", "/loop", Flag, "field 'loop'"},
    {"animation clip", "/length", Positive, "field 'length'"},
    {"animation clip", "/curves/0/path", Text, "field 'curves[0].path'"},
    {"animation clip", "/curves/0/property", 0, "field 'curves[0].property'"},
    {"animation clip", "/curves/0/keys/0/time", Positive, "field 'curves[0].keys[0].time'"},
    {"animation clip", "/curves/0/keys/0/value/1", Floats, "field 'curves[0].keys[0].value'"},
    {"animation clip", "/events/0/time", 0, "field 'events"},  // 7 lies after the end of the clip
    {"animation clip", "/events/0/function", Text, "field 'events[0]"},
    {"animation clip", "/events/0/argument", Null | Flag | Whole | Negative | Fraction | Text, "field 'events[0].argument'"},
    // Ad settings.
    {"ad settings", "/initLatency", Whole | Fraction, "field 'initLatency'"},
    {"ad settings", "/adapters", 0, "field 'adapters"},
    {"ad settings", "/adapters/0/state", 0, "field 'adapters[0].state'"},
    {"ad settings", "/adapters/0/name", Text, "field 'adapters[0].name'"},
    {"ad settings", "/interstitial", Object, "field 'interstitial'"},
    {"ad settings", "/interstitial/fillRate", 0, "field 'interstitial.fillRate'"},
    {"ad settings", "/reward/amount", Floats | Huge, "field 'reward.amount'"},
    {"ad settings", "/rewardAfterClose", Flag, "field 'rewardAfterClose'"},
    {"ad settings", "/failures/0/format", 0, "field 'failures[0].format'"},
    {"ad settings", "/failures/0/count", Whole | Negative, "field 'failures[0].count'"},
    {"ad settings", "/failures/0/code", 0, "field 'failures[0].code'"},
    // The notification schedule: a bad entry is dropped with a warning that says why.
    {"notification schedule", "/pending/0/id", Whole, "field 'pending[0].id'"},
    {"notification schedule", "/pending/0/dueUtcTicks", Whole | Negative, "field 'pending[0].dueUtcTicks'"},
    {"notification schedule", "/pending/0/title", Text, "field 'pending[0].title'"},
    {"notification schedule", "/pending/0/smallIconColor/2", Floats, "field 'pending[0].smallIconColor[2]'"},
    {"notification schedule", "/pending/0", 0, "field 'pending[0]"},
    // Layer names.
    {"layer names", "/30", Text, "field '30'"},
    // The sound generator's parameters.
    {"sound generator", "/length", Whole | Fraction, "field 'length'"},
    {"sound generator", "/rate", 0, "field 'rate'"},
    {"sound generator", "/seed", Whole, "field 'seed'"},
    {"sound generator", "/peak", 0, "field 'peak'"},
    {"sound generator", "/loopable", Flag, "field 'loopable'"},
    {"sound generator", "/layers/0/type", 0, "field 'layers[0].type'"},
    {"sound generator", "/layers/0/freq", Whole | Fraction, "field 'layers[0].freq'"},
    {"sound generator", "/layers/0/envelope", Object, "field 'layers[0].envelope'"},
    {"sound generator", "/layers/0/repeat/count", Whole, "field 'layers[0].repeat.count'"},
};

// Runs every loader on its good document first, then on one damaged copy for each pair of member
// and kind. Each copy has to load without an exception and keep its untouched part; the accepted
// bits then decide whether the log must be silent or name the place.
TEST_F(LoaderTest, WrongKindsAndNumbersThatDoNotFitAreReportedWhereTheyAreAndTheRestLoads) {
    for (const Loader& loader : Loaders()) {
        SCOPED_TRACE(loader.name);
        log.Clear();
        const std::string& file = loader.file;
        // Asserted, not just expected: if the good document failed or logged something, the
        // results for its damaged copies would mean nothing.
        ASSERT_TRUE(loader.load(loader.doc, file));
        ASSERT_TRUE(log.Lines().empty()) << "the good document: " << log.Lines().front().text;

        for (const Member& m : kMembers) {
            // Both names are C strings, so a plain == would compare addresses; the string_view
            // makes it compare the text.
            if (std::string_view(m.loader) != loader.name) continue;
            for (const auto& [kind, value] : Kinds()) {
                SCOPED_TRACE(std::string(m.pointer) + " = " + value.dump());
                // A new copy each time keeps a document to one wrong value, so an error cannot
                // come from the kind tried before.
                Json doc = loader.doc;
                doc[Json::json_pointer(m.pointer)] = value;
                log.Clear();
                // Stays false if the load throws, so the check after it fails too and does not
                // read a value that was never set.
                bool rest = false;
                EXPECT_NO_THROW(rest = loader.load(doc, file));
                EXPECT_TRUE(rest) << "the rest of the file must still load";
                // For 'count' the accepted bits are 4 | 8 = 12. Negative is 8, and 12 & 8 is not
                // zero, so -1 must pass quietly; Fraction is 16, and 12 & 16 is 0, so 2.5 must be
                // reported.
                if (m.accepted & kind) {
                    // The empty text fits any line, so this asks for no line at all of the
                    // loader's level. The message is built only when the check fails, when there
                    // is a line for front() to return.
                    EXPECT_FALSE(log.Contains(loader.level, "")) << log.Lines().front().text;
                } else {
                    // Here a failure may come with an empty log, so the message checks for that
                    // before it takes the first line.
                    EXPECT_TRUE(log.Contains(loader.level, file)) << (log.Lines().empty() ? "no error" : log.Lines()[0].text);
                    EXPECT_TRUE(log.Contains(loader.level, m.where))
                        << (log.Lines().empty() ? "no error" : log.Lines()[0].text);
                }
            }
        }
    }
}

// Covers what the other test leaves out: a file whose outermost value is already unusable. Four
// loaders that open files themselves read the same path, and none may throw.
TEST_F(LoaderTest, FilesThatAreNotJsonOrHoldTheWrongKindAreOneErrorLine) {
    struct Case {
        const char* what;
        const char* text;
    };
    // The first two do not parse: one is cut off inside a list, the other holds nothing. The last
    // two are valid JSON, but a list or a number stands where the loaders want an object.
    const Case cases[] = {{"not JSON", "{\"objects\": ["}, {"empty", ""}, {"a list", "[1, 2]"}, {"a number", "7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("broken.json");
        ASSERT_TRUE(Files::WriteAtomic(path, c.text));
        log.Clear();
        EXPECT_NO_THROW({
            World world;
            EXPECT_FALSE(world.LoadSceneNow(path));
            Layers::LoadNames(path);
            NotificationSchedule schedule;
            schedule.Open(path);
            EXPECT_TRUE(schedule.Pending().empty());
            ads::ReadAdSettingsFile(path);
        });
        // One line from each of the four loaders, each naming the file.
        const bool textIsJson = std::string_view(c.what) == "a list" || std::string_view(c.what) == "a number";
        int naming = 0;
        // The comparison gives a bool, which adds 1 for each line that contains the path.
        for (const LogLine& line : log.Lines()) naming += line.text.find(path) != std::string::npos;
        EXPECT_EQ(naming, 4) << log.Lines().size();
        // Together with the count above, this leaves no room for a further line that does not name
        // the file.
        EXPECT_EQ(log.Lines().size(), 4u);
        // A list or a number gets through the parser, so only the first two cases have to give
        // this reason.
        if (!textIsJson) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, "not valid JSON"));
        }
    }
}

}  // namespace
