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
    Template crate;
    Ref<GameObject> doomed;

    void Start() override {
        StartCoroutine(CountSeconds());
        InvokeRepeating("Spawn", [this] { Spawn(); }, 2.0f, 2.0f);
        if (doomed) GetWorld().Destroy(doomed.Get(), 5.0f);
    }
    void Update() override {
        ++updates;
        if (Input::Of(GetWorld()).GetButton("Jump")) jumpHeld = true;
    }
    void Ring(int amount) { rung += amount; }
    void FixedUpdate() override { ++fixedSteps; }
    void Spawn() {
        if (GetWorld().Instantiate(crate, Vec3(static_cast<float>(spawned), 0, 0), Quat(1, 0, 0, 0))) ++spawned;
    }
    Routine CountSeconds() {
        for (;;) {
            co_await WaitForSeconds(1.0f);
            ++seconds;
        }
    }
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
    const Json& fields = (*clock)["components"][0]["fields"];
    EXPECT_EQ(fields["updates"], 600);
    EXPECT_EQ(fields["fixedSteps"], 500);  // 10 s of 0.02 s steps
    EXPECT_EQ(fields["seconds"], 9);       // started on the first frame, so the tenth is just short
    EXPECT_EQ(fields["spawned"], 4);       // at 2, 4, 6 and 8 s
    EXPECT_EQ(fields["doomed"], nullptr);  // destroyed after 5 s
    EXPECT_EQ(fields["rung"], 15);
    EXPECT_EQ(fields["jumpHeld"], true);
    EXPECT_EQ(FindObject(scene["objects"], "Doomed"), nullptr);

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
    const std::string data = " --data-dir " + dir.Path();
    struct Case {
        const char* name;
        std::string args;
        int code;
    };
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

}  // namespace
