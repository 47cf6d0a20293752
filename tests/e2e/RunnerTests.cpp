// End-to-end runs of the game's runner: the executable's exit codes, and a fixture
// scene driven for 600 frames in-process and checked through its dump.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Files.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"
#include "support/TempDir.h"

#include "RunSupport.h"

#include <gtest/gtest.h>


#include <string>

using namespace engine;
using namespace e2e;

namespace {

// Exercises every kind of timing the engine offers, so the dump shows whether a run
// of 10 s at 60 frames per second kept time.
class Clockwork : public Component {
public:
    int updates = 0;
    int fixedSteps = 0;
    int seconds = 0;
    int spawned = 0;
    int rung = 0;  // sum of the arguments of every Ring
    bool jumpHeld = false;
    // What Spawn makes copies of; the test tells the copies by their "Pickable" tag.
    Template crate;
    // Reads as null in the dump once its object is destroyed, which is how the test sees the
    // delayed Destroy.
    Ref<GameObject> doomed;

    // Sets three kinds of timer going from the same moment: a coroutine that waits again and
    // again, a repeating call first due after 2 s and then every 2 s, and a destruction 5 s ahead.
    // The expected counts in the test all follow from this common start.
    void Start() override {
        StartCoroutine(CountSeconds());
        InvokeRepeating("Spawn", [this] { Spawn(); }, 2.0f, 2.0f);
        if (doomed) GetWorld().Destroy(doomed.Get(), 5.0f);
    }
    void Update() override {
        ++updates;
        // Latches: the key is up again at 4.5 s, long before the dump at 10 s, so the flag must
        // not follow the button back to false.
        if (Input::Of(GetWorld()).GetButton("Jump")) jumpHeld = true;
    }
    void Ring(int amount) { rung += amount; }
    void FixedUpdate() override { ++fixedSteps; }
    // Counts a crate only when Instantiate gave one. The count so far is also the x position, so
    // the four crates of the run are placed at x = 0, 1, 2 and 3.
    void Spawn() {
        if (GetWorld().Instantiate(crate, Vec3(static_cast<float>(spawned), 0, 0), Quat(1, 0, 0, 0))) ++spawned;
    }
    // Never returns by itself; each pass adds one second after its wait is over, so the count is
    // of whole waits completed, not of time passed.
    Routine CountSeconds() {
        for (;;) {
            co_await WaitForSeconds(1.0f);
            ++seconds;
        }
    }
    // The names given here are the keys the test reads under "fields" in the dump, and "Ring" is
    // the name the input script calls. Renaming one means changing the test, the script or the
    // fixture scene with it.
    static void Reflect(TypeBuilder<Clockwork>& t) {
        t.Field("updates", &Clockwork::updates)
            .Field("fixedSteps", &Clockwork::fixedSteps)
            .Field("seconds", &Clockwork::seconds)
            .Field("spawned", &Clockwork::spawned)
            .Field("rung", &Clockwork::rung)
            .Field("jumpHeld", &Clockwork::jumpHeld)
            .Field("crate", &Clockwork::crate)
            .Field("doomed", &Clockwork::doomed);
        t.Operation("Ring", &Clockwork::Ring);
    }
};

TEST(Runner, FixtureSceneKeepsTimeOverSixHundredFrames) {
    // Has to come before the run, since the scene file can only name a component type the registry
    // knows. It is also why this test runs in-process: the built executable has no Clockwork.
    Registry::Get().Register<Clockwork>("Clockwork");
    testing_support::TempDir dir;
    const std::string dump = dir.File("dump.json");
    const std::string script = dir.File("input.txt");
    // A click through the UI, a call by name, and a held key, all through the input path.
    ASSERT_TRUE(Files::WriteAtomic(script,
                                   "# timed input\n"
                                   "2.0 click RingButton\n"
                                   "3.0 call Clock Clockwork Ring 10\n"
                                   "4.0 key down Space\n"
                                   "4.5 key up Space\n"));
    // 600 frames of 0.0166666667 s make 10.00000002 s, a hair over ten seconds, so the 500th fixed
    // step of 0.02 s still fits in.
    ASSERT_EQ(RunInProcess({"--headless", "--scene", testing_support::Fixture("scenes/Clockwork.json"), "--frames",
                            "600", "--dt", "0.0166666667", "--seed", "7", "--data-dir", dir.Path(), "--assets",
                            testing_support::Fixture("assets"), "--input", script, "--dump-scene", dump}),
              0);
    auto text = Files::ReadAll(dump);
    ASSERT_TRUE(text);
    Json scene = Json::parse(*text);
    EXPECT_EQ(scene["name"], "Clockwork");

    const Json* clock = FindObject(scene["objects"], "Clock");
    ASSERT_NE(clock, nullptr);
    // Relies on Clockwork being the first component of the object in the fixture scene.
    const Json& fields = (*clock)["components"][0]["fields"];
    EXPECT_EQ(fields["updates"], 600);
    EXPECT_EQ(fields["fixedSteps"], 500);  // 10 s of 0.02 s steps
    EXPECT_EQ(fields["seconds"], 9);       // started on the first frame, so the tenth is just short
    EXPECT_EQ(fields["spawned"], 4);       // at 2, 4, 6 and 8 s
    EXPECT_EQ(fields["doomed"], nullptr);  // destroyed after 5 s
    // The scripted call brings 10, so the click on RingButton has to bring the other 5; either
    // path failing shows in the sum.
    EXPECT_EQ(fields["rung"], 15);
    EXPECT_EQ(fields["jumpHeld"], true);
    // The object itself must be gone from the scene, not just the reference to it cleared.
    EXPECT_EQ(FindObject(scene["objects"], "Doomed"), nullptr);

    // Checks Spawn's own count against the scene. Only the top level of the object list is looked
    // at, so the crates must have no parent.
    int crates = 0;
    for (const Json& o : scene["objects"])
        if (o["tag"] == "Pickable") ++crates;
    EXPECT_EQ(crates, 4);

    // The inactive object's component never started.
    const Json* sleeper = FindObject(scene["objects"], "Sleeper");
    ASSERT_NE(sleeper, nullptr);
    EXPECT_EQ((*sleeper)["active"], false);
    EXPECT_EQ((*sleeper)["components"][0]["fields"]["updates"], 0);

    // The log went to the data folder.
    EXPECT_TRUE(Files::Exists(dir.File("wronghouse.log")));
}

TEST(Runner, ExitCodes) {
    testing_support::TempDir dir;
    // Begins with a space because it is appended to each argument string. RunExecutable splits at
    // whitespace and knows no quotes, so the paths used here must hold no spaces.
    const std::string data = " --data-dir " + dir.Path();
    struct Case {
        const char* name;
        std::string args;
        int code;
    };
    // A command line that is refused gives 2, a scene or dump that fails gives 1, and a finished
    // run gives 0. A missing input script counts with the refused ones. The last case leaves out
    // --headless, because a screenshot is refused there anyway and the scale of 9 would go
    // untested.
    const std::vector<Case> cases = {
        {"negative frames", "--headless --frames -3" + data, 2},
        {"frames and seconds", "--headless --frames 2 --seconds 1" + data, 2},
        {"unknown flag", "--no-such-flag", 2},
        {"missing input script", "--headless --frames 1 --input /nonexistent/script" + data, 2},
        {"missing scene", "--headless --frames 1 --scene NoSuchScene" + data, 1},
        {"missing scene file", "--headless --frames 1 --scene /nonexistent/x.json" + data, 1},
        {"fixture scene", "--headless --frames 3 --scene " + testing_support::Fixture("assets/scenes/Second.json") + data, 0},
        {"unwritable dump", "--headless --frames 1 --scene " + testing_support::Fixture("assets/scenes/Second.json") +
                                " --dump-scene /nonexistent/dir/dump.json" + data, 1},
        {"screenshot without a window", "--headless --frames 1 --screenshot /tmp/x.png" + data, 2},
        {"full screen without a window", "--headless --frames 1 --fullscreen" + data, 2},
        {"size not WxH", "--headless --frames 1 --size 1280" + data, 2},
        {"size too small", "--headless --frames 1 --size 10x10" + data, 2},
        {"headless with a size", "--headless --frames 1 --size 800x600 --scene " +
                                     testing_support::Fixture("assets/scenes/Second.json") + data, 0},
        {"screenshot scale out of range", "--frames 1 --screenshot /tmp/x.png --screenshot-scale 9" + data, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunExecutable(c.args), c.code);
    }
}

// Every number of the command line is checked for form, finiteness and range before the run
// starts, and refused in one plain line: no run that never ends, no NaN game time.
TEST(Runner, BadNumbersAreRefusedInOnePlainLine) {
    testing_support::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The first case of a flag spells out its whole message; the later ones check only that the
    // refused value is quoted back. Several sit just past a limit: 1000000001 frames is one too
    // many, and 18446744073709551616 is 2^64, one more than 64 bits can hold.
    const std::vector<Case> cases = {
        {{"--frames", "abc"}, "--frames: expected a whole number of frames from 1 to 1000000000, got 'abc'"},
        {{"--frames", "1e30"}, "got '1e30'"},
        {{"--frames", "2.5"}, "got '2.5'"},
        {{"--frames", "0"}, "got '0'"},
        {{"--frames", "1000000001"}, "got '1000000001'"},
        {{"--seconds", "nan"}, "--seconds: expected a number of seconds greater than 0 and at most 10000000, got 'nan'"},
        {{"--seconds", "1e300"}, "got '1e300'"},
        {{"--seconds", "inf"}, "got 'inf'"},
        {{"--seconds", "0"}, "got '0'"},
        {{"--dt", "nan"}, "--dt: expected a frame time in seconds from 0.0001 to 1, got 'nan'"},
        {{"--dt", "-inf"}, "got '-inf'"},
        {{"--dt", "2"}, "got '2'"},
        {{"--seed", "-1"}, "--seed: expected a seed, a whole number from 0 to 18446744073709551615, got '-1'"},
        {{"--seed", "18446744073709551616"}, "got '18446744073709551616'"},
        {{"--screenshot-scale", "x"}, "--screenshot-scale: expected a whole number from 1 to 8, got 'x'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args = {"--headless", "--data-dir", dir.Path()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = RunGame(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(Occurrences(run.output, c.message), 1u) << run.output;
        // Leaves room for the message but not for a long help text after it.
        EXPECT_LT(run.output.size(), 200u) << run.output;
    }
}

TEST(Runner, EdgesOfTheNumberRangesStillRun) {
    testing_support::TempDir dir;
    const std::string scene = testing_support::Fixture("assets/scenes/Second.json");
    // Values at or near the limits the refusals above name: the shortest and longest frame time, a
    // single frame, and the largest 64-bit seed.
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "1"},
        {"--seconds", "0.001"},  // shorter than a frame: still one
        {"--seconds", "2", "--dt", "1"},
        {"--frames", "2", "--dt", "0.0001"},
        {"--frames", "1", "--seed", "18446744073709551615"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--headless", "--scene", scene, "--data-dir", dir.Path(),
                                         "--dump-scene", dir.File("dump.json")};
        args.insert(args.end(), c.begin(), c.end());
        SCOPED_TRACE(c[0] + " " + c[1]);
        const Outcome run = RunGame(args);
        // Stops the test at the first failing case. The cases share one dump path, so going on
        // could read the dump an earlier case left there.
        ASSERT_EQ(run.code, 0) << run.output;
        // At least one rather than an exact number, since the cases run for different lengths.
        EXPECT_GE(ReadJson(dir.File("dump.json"))["time"]["frameCount"], 1);
    }
}

TEST(Runner, UnknownSceneIsReportedOnceWithTheScenesThatCanBeLoaded) {
    testing_support::TempDir dir;
    // The fixture build list names a scene whose file is missing: it is not offered.
    const Outcome run = RunGame({"--headless", "--frames", "1", "--scene", "NoSuchScene", "--data-dir", dir.Path(),
                                 "--assets", testing_support::Fixture("assets")});
    EXPECT_EQ(run.code, 1);
    // The name may stand in the output once only, so the loader and the runner must not both
    // report it.
    EXPECT_EQ(Occurrences(run.output, "NoSuchScene"), 1u) << run.output;
    // The closing bracket straight after Second shows that nothing else is on offer.
    EXPECT_NE(run.output.find("build list (First, Second)"), std::string::npos) << run.output;
}

// Started for a window where there is none, the game says so, says what to do instead, and
// stops, rather than running unseen for ever.
TEST(Runner, WithoutADisplayAWindowedRunSaysHowToRunAndStops) {
    testing_support::TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        std::string why;
    };
    // A bare name removes the variable, so the desktop the tests run on cannot lend its display
    // and a preset SDL driver cannot stand in for one. The second case also moves XDG_RUNTIME_DIR
    // away, because a Wayland client without WAYLAND_DISPLAY still looks there for a default
    // socket.
    const std::vector<Case> cases = {
        {"no display at all", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"a display nobody answers on", {"DISPLAY=:9999", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR=/nonexistent"},
         "DISPLAY is ':9999' but cannot be reached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With --frames, a regression ends too, unseen, with exit 0.
        const Outcome run = RunGame({"--scene", testing_support::Fixture("assets/scenes/Second.json"), "--frames", "3",
                                     "--data-dir", dir.Path()},
                                    c.environment);
        EXPECT_EQ(run.code, 1) << run.output;
        EXPECT_EQ(Occurrences(run.output, "no display found"), 1u) << run.output;
        // Each case has its own reason, so a display that is set but does not answer must not be
        // reported as one that is not set.
        EXPECT_NE(run.output.find(c.why), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("run with --headless, or under xvfb-run -a"), std::string::npos) << run.output;
    }
}

}  // namespace
