// What the audio system tells its output at the end of every frame (where the ears are,
// which sources sound and how), and holding all sound while the window is unfocused.
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Records what the audio system hands its output and checks it against worlds ticked by hand.
// FrameReport is that output: it keeps the listener and source states of the latest Update and a
// list of Suspend calls, while play commands land in the event list it inherits. The fixture moves
// it into the system and keeps a raw pointer, so a test can change sources or listeners, tick, and
// read the report. Commands can be read right after the call that caused them, but states only
// after a tick.
class FrameReport : public RecordingAudioOutput {
public:
    void Update(const ListenerState& l, const std::vector<SourceState>& s) override {
        listener = l;
        sources = s;
        ++updates;
    }
    void Suspend(bool on) override { suspends.push_back(on); }
    // The result points into sources, which the next Update overwrites, so use it before ticking
    // again. Null means the latest frame did not report that source.
    const SourceState* Find(std::uint64_t id) const {
        for (const SourceState& s : sources)
            if (s.source == id) return &s;
        return nullptr;
    }
    ListenerState listener;
    std::vector<SourceState> sources;
    std::vector<bool> suspends;
    int updates = 0;
};

ClipRef Clip(const std::string& name, float length) {
    return std::make_shared<const AudioClip>(AudioClip{.name = name, .length = length});
}

class AudioSystemTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        RegisterAudioTypes();
        auto out = std::make_unique<FrameReport>();
        // Taken before the move leaves out empty; from then on the system holds the output and
        // this pointer only observes it.
        report = out.get();
        system = world.AddSystem(std::make_unique<AudioSystem>(std::move(out)));
    }
    void TearDown() override {
        // Listener volume and pause are static, so without this reset one test's values would
        // carry over into the next.
        AudioListener::SetVolume(1);
        AudioListener::SetPaused(false);
        Log::SetConsole(true);
    }
    AudioSource* Source(const std::string& name, float length) {
        auto* s = world.CreateObject(name)->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = Clip(name, length);
        return s;
    }
    // Gives 0 before the first event. Read it straight after a play call, because the next command
    // from any source takes over the last place.
    std::uint64_t LastId() const { return report->Events().empty() ? 0 : report->Events().back().source; }

    World world;
    FrameReport* report = nullptr;
    AudioSystem* system = nullptr;
};

TEST_F(AudioSystemTest, EarsAreTheMostRecentlyEnabledListener) {
    world.Tick(0.1f);
    EXPECT_EQ(report->listener.position, Vec3(0, 0, 0)) << "no listener: the origin";

    GameObject* first = world.CreateObject("Camera");
    first->GetTransform().SetPosition({1, 2, 3});
    first->GetTransform().SetEulerAngles({0, 90, 0});
    first->AddComponent<AudioListener>();
    GameObject* second = world.CreateObject("CarCamera");
    second->GetTransform().SetPosition({-5, 0, 0});
    second->AddComponent<AudioListener>();
    world.Tick(0.1f);
    EXPECT_EQ(report->listener.position, Vec3(-5, 0, 0));

    second->SetActive(false);
    AudioListener::SetVolume(0.25f);
    AudioListener::SetPaused(true);
    world.Tick(0.1f);
    EXPECT_EQ(report->listener.position, Vec3(1, 2, 3));
    EXPECT_LT(Math::Angle(report->listener.rotation, Math::Euler(0, 90, 0)), 0.01f);
    EXPECT_FLOAT_EQ(report->listener.volume, 0.25f);
    EXPECT_TRUE(report->listener.paused);

    second->SetActive(true);
    world.Tick(0.1f);
    EXPECT_EQ(report->listener.position, Vec3(-5, 0, 0)) << "enabled again: the newest once more";
    world.Destroy(second);
    world.Tick(0.1f);
    EXPECT_EQ(report->listener.position, Vec3(1, 2, 3));

    World other;  // a listener enabled later in another world is not this world's ears
    other.CreateObject("OtherCamera")->AddComponent<AudioListener>()->GetTransform().SetPosition({9, 9, 9});
    world.Tick(0.1f);
    EXPECT_EQ(report->listener.position, Vec3(1, 2, 3));
}

TEST_F(AudioSystemTest, EveryFrameReportsTheSoundingSourcesAsTheyAreNow) {
    AudioSource* radio = Source("Radio", 10);
    AudioSource* door = Source("Door", 10);
    AudioSource* hall = Source("Hall", 10);
    radio->loop = true;
    radio->Play();
    const std::uint64_t radioId = LastId();
    door->Play();
    const std::uint64_t doorId = LastId();
    // With frames of 0.1 s, this 0.25 s one-shot still sounds after the second tick (0.2 s) and is
    // over after the third (0.3 s).
    hall->PlayOneShot(Clip("knock", 0.25f), 0.5f);
    const std::uint64_t hallId = LastId();
    world.Tick(0.1f);
    EXPECT_EQ(report->sources.size(), 3u);

    radio->GetTransform().SetPosition({4, 0, 1});
    radio->volume = 0.3f;
    radio->mute = true;
    radio->pitch = 0.5f;
    radio->spatialBlend = 2;  // clamped
    door->Stop();
    world.Tick(0.1f);
    const SourceState* r = report->Find(radioId);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->position, Vec3(4, 0, 1));
    // Mute travels as its own flag, so the reported volume stays 0.3 while the source is muted.
    EXPECT_FLOAT_EQ(r->volume, 0.3f);
    EXPECT_TRUE(r->mute);
    EXPECT_FLOAT_EQ(r->pitch, 0.5f);
    EXPECT_TRUE(r->loop);
    EXPECT_FLOAT_EQ(r->spatialBlend, 1);
    EXPECT_EQ(report->Find(doorId), nullptr) << "stopped";
    EXPECT_NE(report->Find(hallId), nullptr) << "its one-shot still sounds";
    world.Tick(0.1f);
    EXPECT_EQ(report->Find(hallId), nullptr) << "its one-shot has ended";
    EXPECT_EQ(report->updates, 3);
}

TEST_F(AudioSystemTest, PlayCarriesTheClipAndWhatTheDeviceNeeds) {
    AudioSource* hall = Source("Hall", 1);
    hall->priority = 300;
    hall->minDistance = 2;
    hall->maxDistance = 20;
    hall->volume = 0.8f;
    ClipRef knock = Clip("knock", 0.5f);
    hall->PlayOneShot(knock, 0.5f);
    ASSERT_EQ(report->Events().size(), 1u);
    const AudioEvent& e = report->Events()[0];
    EXPECT_EQ(e.sound, knock);
    // Source volume times one-shot scale: 0.8 * 0.5 = 0.4. The scale is also carried by itself in
    // volumeScale.
    EXPECT_FLOAT_EQ(e.volume, 0.4f);
    EXPECT_FLOAT_EQ(e.volumeScale, 0.5f);
    EXPECT_EQ(e.priority, 256) << "clamped";
    EXPECT_FLOAT_EQ(e.minDistance, 2);
    EXPECT_FLOAT_EQ(e.maxDistance, 20);
}

// Frames of 0.25 s against a clip of 1 s, as in the source tests.
TEST_F(AudioSystemTest, UnfocusedWindowHoldsSoundWithoutTouchingTheListenerPause) {
    AudioSource* clock = Source("Clock", 1);
    clock->Play();
    world.Tick(0.25f);
    world.Tick(0.25f);
    system->SetSuspended(true);
    // The repeated call must not reach the output; the comparison of suspends below would show a
    // second true.
    system->SetSuspended(true);
    EXPECT_TRUE(system->Held());
    EXPECT_FALSE(AudioListener::Paused()) << "the game's pause is its own";
    // Eight frames are 2 s, twice the clip's length, so the clock would have ended if sound time
    // had moved on.
    for (int i = 0; i < 8; ++i) world.Tick(0.25f);
    EXPECT_TRUE(clock->IsPlaying()) << "no time passes for sound while unfocused";
    system->SetSuspended(false);
    // Playback goes on from the 0.5 s reached before the suspension: this frame brings it to 0.75
    // s and the next to the full 1 s.
    world.Tick(0.25f);
    EXPECT_TRUE(clock->IsPlaying());
    world.Tick(0.25f);
    EXPECT_FALSE(clock->IsPlaying()) << "the second half played after focus came back";
    EXPECT_EQ(report->suspends, (std::vector<bool>{true, false})) << "the output hears each change once, at once";

    AudioListener::SetPaused(true);
    system->SetSuspended(true);
    system->SetSuspended(false);
    EXPECT_TRUE(AudioListener::Paused()) << "focus coming back does not undo the pause menu";
    // Held is true for either reason: the suspension has been lifted, but the listener's own pause
    // is still set.
    EXPECT_TRUE(system->Held());
}

// A world's sources play through its own system: a newer world (with a system of its own)
// neither hears them nor holds them.
TEST_F(AudioSystemTest, SourcesPlayThroughTheSystemOfTheirOwnWorld) {
    World later;
    auto laterOut = std::make_unique<FrameReport>();
    FrameReport* laterReport = laterOut.get();
    AudioSystem* laterSystem = later.AddSystem(std::make_unique<AudioSystem>(std::move(laterOut)));
    AudioSource* clock = Source("Clock", 1);
    clock->Play();
    EXPECT_NE(LastId(), 0u) << "the play command reached this world's output";
    EXPECT_TRUE(laterReport->Events().empty());
    laterSystem->SetSuspended(true);
    // Four frames cover the whole 1 s clip, so the clock ends here only if the other system's
    // suspension has no hold on it.
    for (int i = 0; i < 4; ++i) world.Tick(0.25f);
    EXPECT_FALSE(clock->IsPlaying()) << "the other world's suspension held this one's sound";
}

}  // namespace
