// Recorded runs of the gameplay scene: a recording replays to the end state the recorded run
// reached, every time and from a fresh data folder; a recording that was changed names the
// first frame where the replay went its own way; a file that is no recording is refused.
#include "engine/platform/Files.h"
#include "support/TempDir.h"

#include "RunSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace e2e;
using testing_support::Fixture;
using testing_support::TempDir;

namespace {

// The 64 hex digits after "end state " in a run's output, or "" when there are none.
std::string EndHash(const std::string& output) {
    std::smatch m;
    static const std::regex hash("end state ([0-9a-f]{64})");
    return std::regex_search(output, m, hash) ? m[1].str() : std::string();
}

// The tutorial's scripted run (clicks on named buttons among its keys), recorded.
Outcome RecordTutorial(const TempDir& dir, const std::string& recording) {
    return RunGame({"--headless", "--scene", "GamePlay", "--seconds", "8", "--data-dir", dir.File("data"), "--input",
                    Fixture("input/TutorialRun.txt"), "--record", recording});
}

// The recording with `line` put in before the frame line numbered `frame` (from 0).
std::string WithLineBeforeFrame(const std::string& text, int frame, const std::string& line) {
    std::size_t at = 0;
    for (int seen = -1; seen < frame;) {
        at = text.find("\nframe ", at);
        if (at == std::string::npos) return text;
        ++at;
        ++seen;
    }
    return text.substr(0, at) + line + "\n" + text.substr(at);
}

TEST(RecordReplay, AScriptedGamePlayRunReplaysToTheSameEndStateEveryTime) {
    TempDir dir;
    const std::string recording = dir.File("tutorial.rec");
    const Outcome recorded = RecordTutorial(dir, recording);
    ASSERT_EQ(recorded.code, 0) << recorded.output;
    const std::string hash = EndHash(recorded.output);
    ASSERT_FALSE(hash.empty()) << recorded.output;

    for (int round = 0; round < 2; ++round) {
        const Outcome replayed = RunGame({"--replay", recording});
        EXPECT_EQ(replayed.code, 0) << replayed.output;
        EXPECT_NE(replayed.output.find("Replayed 480 frames"), std::string::npos) << replayed.output;
        EXPECT_EQ(EndHash(replayed.output), hash) << "round " << round;
    }
}

TEST(RecordReplay, ARunFromAnotherSaveFileIsRecordedWithItAndReplaysTheSame) {
    TempDir dir;
    // The tutorial's win opens level 2 in the save file, which the second run starts from.
    const Outcome fresh = RecordTutorial(dir, dir.File("fresh.rec"));
    ASSERT_EQ(fresh.code, 0) << fresh.output;
    const Outcome again = RecordTutorial(dir, dir.File("again.rec"));  // over the first run's save
    ASSERT_EQ(again.code, 0) << again.output;
    const auto text = engine::Files::ReadAll(dir.File("again.rec"));
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\nfile "), std::string::npos) << "the save the second run started from";

    const Outcome replayed = RunGame({"--replay", dir.File("again.rec")});
    EXPECT_EQ(replayed.code, 0) << replayed.output;
    EXPECT_EQ(EndHash(replayed.output), EndHash(again.output));
}

TEST(RecordReplay, AChangedRecordingNamesTheFirstFrameThatDiffers) {
    TempDir dir;
    const std::string recording = dir.File("tutorial.rec");
    ASSERT_EQ(RecordTutorial(dir, recording).code, 0);
    const auto text = engine::Files::ReadAll(recording);
    ASSERT_TRUE(text);
    // A step back held from frame 300 on, long after the tutorial's start-up; the player's
    // body first moves in the physics step of the frame after.
    ASSERT_TRUE(engine::Files::WriteAtomic(dir.File("changed.rec"), WithLineBeforeFrame(*text, 300, "key S 1")));

    const Outcome replayed = RunGame({"--replay", dir.File("changed.rec")});
    EXPECT_EQ(replayed.code, 1) << replayed.output;
    EXPECT_NE(replayed.output.find("differs from the recording from frame 301 on"), std::string::npos)
        << replayed.output;
}

TEST(RecordReplay, RefusesWhatIsNoRecordingNamingTheLine) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    };
    const std::vector<Case> cases{
        {"another file", "0.5 key down W\n", "not a recording of this game"},
        {"a file outside the data folder",
         "wronghouse-recording 1\nscene 47616d65506c6179\nfile 2e2e2f78 41\n", ":3: a file's plain name"},
        {"an unknown key", "wronghouse-recording 1\nscene 47616d65506c6179\nkey Foo 1\nframe 0x1p-6 0\n",
         ":3: an unknown key 'Foo'"},
        {"a frame time past a second", "wronghouse-recording 1\nscene 47616d65506c6179\nframe 0x1p+3 0\n",
         ":3: a frame's time"},
        {"no scene", "wronghouse-recording 1\nseed 3\n", "no scene named"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ASSERT_TRUE(engine::Files::WriteAtomic(dir.File("bad.rec"), c.text));
        const Outcome replayed = RunGame({"--replay", dir.File("bad.rec")});
        EXPECT_EQ(replayed.code, 2) << c.what;
        EXPECT_NE(replayed.output.find(c.message), std::string::npos) << c.what << ": " << replayed.output;
    }
}

}  // namespace
