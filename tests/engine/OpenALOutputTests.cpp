// Sound through the real OpenAL Soft mixer, on a loopback device the tests render
// themselves: what comes out of the left and right channels after the engine's frame.
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/OpenALOutput.h"
#include "engine/core/World.h"
#include "engine/EngineTypes.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include "engine/platform/Files.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>

using namespace engine;

namespace {

constexpr int kRate = 44100;
// Small, so that a test can fill the pool with a handful of sounds.
constexpr int kVoices = 4;
constexpr double kSilent = 1e-4;   // RMS below this is silence
constexpr double kAudible = 0.02;  // a 0.5-amplitude tone is far above this

// Builds a sine clip in memory, so the tests need no sound files and know the frequency and length
// exactly.
ClipRef Tone(const std::string& name, float seconds, double freq = 440) {
    // One channel, because OpenAL places just mono buffers in space; a stereo clip would not pan
    // or fade with distance.
    AudioClip clip{.name = name, .length = seconds, .sampleRate = kRate, .channels = 1};
    clip.samples.resize(static_cast<std::size_t>(seconds * kRate));
    // 16000 of 32768 is an amplitude of about 0.49, or an RMS of about 0.35 at full gain. That
    // leaves plenty of room above kAudible once distance has taken its share.
    for (std::size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = static_cast<std::int16_t>(16000 * std::sin(2 * std::numbers::pi * freq * double(i) / kRate));
    return std::make_shared<const AudioClip>(std::move(clip));
}

// Holds the root mean square of each channel over the measured stretch, with full scale at 1.
struct Level {
    double left = 0, right = 0;
    double Loudest() const { return std::max(left, right); }
};

// Puts a real mixer under a world with one listener. A loopback device has no clock of its own:
// sound advances just when RenderStereo is called, so results don't depend on hardware or timing.
class LoopbackTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        RegisterAudioTypes();
        std::string error;
        auto out = OpenALOutput::OpenLoopback(kRate, kVoices, &error);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null device.
        ASSERT_NE(out, nullptr) << error;
        // Taken before the output is moved into the AudioSystem, which owns it from then on. The
        // pointer is borrowed and good for as long as the world keeps that system.
        device = out.get();
        system = world.AddSystem(std::make_unique<AudioSystem>(std::move(out)));
        ears = world.CreateObject("Camera");
        ears->AddComponent<AudioListener>();
    }
    void TearDown() override {
        // Volume and pause are static and shared by all listeners, so a value left behind would
        // silence later tests.
        AudioListener::SetVolume(1);
        AudioListener::SetPaused(false);
        Log::SetConsole(true);
    }

    // Playing on awake is off, so a sound begins when the test says so. A null clip is fine for
    // sources that are used for one-shots alone.
    AudioSource* Source(const std::string& name, const Vec3& at, ClipRef clip, float blend = 1) {
        GameObject* o = world.CreateObject(name);
        o->GetTransform().SetPosition(at);
        auto* s = o->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->spatialBlend = blend;
        s->clip = std::move(clip);
        return s;
    }

    // One engine frame, then what the mixer makes of it: a few milliseconds are let go by
    // (gain changes are ramped), then `frames` frames are measured.
    Level Listen(int frames = 2048) {
        // The tick comes first because it carries the changes made by the test to the device. The
        // 512 frames thrown away are about 12 ms, and the 2048 measured by default about 46 ms.
        world.Tick(1.0f / 60);
        device->RenderStereo(512);
        const std::vector<float> pcm = device->RenderStereo(frames);
        Level level;
        // Samples are interleaved: even positions are left, odd ones right. Squares are summed
        // here, then averaged and rooted below.
        for (int i = 0; i < frames; ++i) {
            level.left += double(pcm[2 * i]) * pcm[2 * i];
            level.right += double(pcm[2 * i + 1]) * pcm[2 * i + 1];
        }
        level.left = std::sqrt(level.left / frames);
        level.right = std::sqrt(level.right / frames);
        return level;
    }

    World world;
    OpenALOutput* device = nullptr;
    AudioSystem* system = nullptr;
    GameObject* ears = nullptr;
};

TEST_F(LoopbackTest, WhatSilencesAPlayingSource) {
    struct Case {
        const char* what;
        std::function<void(AudioSource&, AudioSystem&)> change;
        bool audible;
    };
    const std::vector<Case> cases = {
        {"playing", [](AudioSource&, AudioSystem&) {}, true},
        {"muted", [](AudioSource& s, AudioSystem&) { s.mute = true; }, false},
        {"volume 0", [](AudioSource& s, AudioSystem&) { s.volume = 0; }, false},
        {"listener volume 0", [](AudioSource&, AudioSystem&) { AudioListener::SetVolume(0); }, false},
        {"listener paused", [](AudioSource&, AudioSystem&) { AudioListener::SetPaused(true); }, false},
        {"window unfocused", [](AudioSource&, AudioSystem& sys) { sys.SetSuspended(true); }, false},
        {"source paused", [](AudioSource& s, AudioSystem&) { s.Pause(); }, false},
        {"stopped", [](AudioSource& s, AudioSystem&) { s.Stop(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioSource* s = Source(c.what, {0, 0, 2}, Tone("hum", 2));
        s->loop = true;
        s->Play();
        // Hearing the sound first is what gives the silence afterwards its meaning; a source that
        // never started would pass the silent cases too.
        ASSERT_GT(Listen().Loudest(), kAudible) << "plays before the change";
        c.change(*s, *system);
        const Level after = Listen();
        if (c.audible) EXPECT_GT(after.Loudest(), kAudible);
        else EXPECT_LT(after.Loudest(), kSilent);

        // Destroyed before the shared settings are put back. By the last Listen nothing else is
        // holding the sound down, so its silence is owed to the destroyed source alone.
        world.Destroy(&s->GetGameObject());
        AudioListener::SetVolume(1);
        AudioListener::SetPaused(false);
        system->SetSuspended(false);
        EXPECT_LT(Listen().Loudest(), kSilent) << "a destroyed source falls silent";
    }
}

TEST_F(LoopbackTest, HeldSoundComesBackWhereItWas) {
    struct Case {
        const char* what;
        // One function does both halves: true applies the hold, false lifts it.
        std::function<void(AudioSource&, AudioSystem&, bool)> hold;
    };
    const std::vector<Case> cases = {
        {"listener pause", [](AudioSource&, AudioSystem&, bool on) { AudioListener::SetPaused(on); }},
        {"window focus", [](AudioSource&, AudioSystem& sys, bool on) { sys.SetSuspended(on); }},
        {"source pause", [](AudioSource& s, AudioSystem&, bool on) { on ? s.Pause() : s.UnPause(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioSource* s = Source(c.what, {0, 0, 2}, Tone("organ", 1));
        s->Play();
        // A second sound on the same source, so the hold, the release and the stop are checked on
        // the clip and the one-shot alike, two voices in all.
        s->PlayOneShot(Tone("knock", 1, 220));
        ASSERT_GT(Listen().Loudest(), kAudible);
        c.hold(*s, *system, true);
        EXPECT_LT(Listen().Loudest(), kSilent);
        // Measured twice, so that a sound which merely skipped one frame and crept back in the
        // next is caught.
        EXPECT_LT(Listen().Loudest(), kSilent);
        EXPECT_EQ(device->VoicesInUse(), 2) << "held, not dropped";
        c.hold(*s, *system, false);
        EXPECT_GT(Listen().Loudest(), kAudible);
        EXPECT_TRUE(s->IsPlaying());
        s->Stop();
        EXPECT_LT(Listen().Loudest(), kSilent) << "stop reaches the one-shot too";
    }
}

TEST_F(LoopbackTest, SoundStartedWhileHeldWaitsUntilReleased) {
    AudioSource* radio = Source("Radio", {0, 0, 2}, Tone("song", 1));
    radio->Play();
    // No frame runs between Play, Pause and PlayOneShot, so the device first hears of this source
    // when it is already paused.
    radio->Pause();
    radio->PlayOneShot(Tone("knock", 1, 220));
    EXPECT_LT(Listen().Loudest(), kSilent) << "a one-shot on a paused source waits with it";
    radio->UnPause();
    EXPECT_GT(Listen().Loudest(), kAudible);
    // Ends the radio's sounds, so what is heard at the end can come from the bell alone.
    radio->Stop();

    AudioListener::SetPaused(true);
    AudioSource* bell = Source("Bell", {0, 0, 2}, Tone("ding", 1));
    bell->Play();
    bell->PlayOneShot(Tone("dong", 1, 330));
    EXPECT_LT(Listen().Loudest(), kSilent) << "nothing starts under the listener's pause";
    AudioListener::SetPaused(false);
    EXPECT_GT(Listen().Loudest(), kAudible);
}

TEST_F(LoopbackTest, PitchAndVolumeChangeWhileItPlays) {
    // Blend 0 keeps position out of it, leaving pitch and volume as the things that change the
    // output.
    AudioSource* s = Source("Organ", {0, 0, 2}, Tone("note", 2, 400), 0);
    s->Play();
    // Counts sign changes in the left channel: the index starts at 2 and moves by 2, so right
    // samples are skipped. A sine crosses zero twice a cycle, giving 400 * 2 * 0.1 = 80, and at
    // pitch 1.5, which is 600 Hz, 120.
    auto crossings = [&] {
        world.Tick(1.0f / 60);
        device->RenderStereo(512);
        const std::vector<float> pcm = device->RenderStereo(kRate / 10);
        int n = 0;
        for (std::size_t i = 2; i < pcm.size(); i += 2) n += (pcm[i - 2] < 0) != (pcm[i] < 0);
        return n;
    };
    EXPECT_NEAR(crossings(), 80, 3);  // 400 Hz over 0.1 s
    s->pitch = 1.5f;
    EXPECT_NEAR(crossings(), 120, 3);
    // The ratio of two measurements is compared, so the tone's own level cancels out and just the
    // volume's factor of 0.25 is left.
    const double before = Listen().Loudest();
    s->volume = 0.25f;
    EXPECT_NEAR(Listen().Loudest() / before, 0.25, 0.01);
}

TEST_F(LoopbackTest, SoundIsPlacedAroundTheListener) {
    struct Case {
        const char* what;
        Vec3 listenerEuler;
        Vec3 source;
        float blend;
        int side;  // +1 right louder, -1 left louder, 0 even
    };
    // With no rotation the listener looks along +Z with +X on its right. Turned by 180 degrees, a
    // source at +X is on its left. Turned by 90 it looks along +X, so its right is -Z, where that
    // case puts the source.
    const std::vector<Case> cases = {
        {"to the right", {0, 0, 0}, {3, 0, 0}, 1, +1},
        {"to the left", {0, 0, 0}, {-3, 0, 0}, 1, -1},
        {"ahead", {0, 0, 0}, {0, 0, 3}, 1, 0},
        {"right of a listener turned round", {0, 180, 0}, {3, 0, 0}, 1, -1},
        {"right of a listener turned right", {0, 90, 0}, {0, 0, -3}, 1, +1},
        {"flat sound off to the side", {0, 0, 0}, {3, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ears->GetTransform().SetEulerAngles(c.listenerEuler);
        AudioSource* s = Source(c.what, c.source, Tone("drip", 2));
        s->spatialBlend = c.blend;
        s->Play();
        const Level level = Listen();
        ASSERT_GT(level.Loudest(), kAudible);
        // Twice the level, about 6 dB, is asked for on the near side, so a slight imbalance
        // doesn't pass for placement.
        if (c.side > 0) {
            EXPECT_GT(level.right, 2 * level.left);
        } else if (c.side < 0) {
            EXPECT_GT(level.left, 2 * level.right);
        } else {
            EXPECT_NEAR(level.left / level.right, 1.0, 0.05);
        }
        // Otherwise this tone would sound on into the next case and blur its balance.
        world.Destroy(&s->GetGameObject());
    }
}

TEST_F(LoopbackTest, SourceFollowsItsObjectAndListenerEveryFrame) {
    AudioSource* s = Source("Hagwen", {-3, 0, 0}, Tone("laugh", 2));
    s->Play();
    Level level = Listen();
    EXPECT_GT(level.left, 2 * level.right);
    // Just the transform is moved; nothing is called on the source. The tick inside Listen has to
    // pick up the new place by itself.
    s->GetTransform().SetPosition({3, 0, 0});
    level = Listen();
    EXPECT_GT(level.right, 2 * level.left);
    // The source stays at x = 3, so from a listener at x = 6 it lies 3 m to the left.
    ears->GetTransform().SetPosition({6, 0, 0});  // walked past it: now on the left
    level = Listen();
    EXPECT_GT(level.left, 2 * level.right);
}

TEST_F(LoopbackTest, PlacedSoundFadesWithDistanceFlatSoundDoesNot) {
    for (float blend : {1.0f, 0.0f}) {
        SCOPED_TRACE(blend);
        AudioSource* s = Source("Bell", {0, 0, 1}, Tone("bell", 2), blend);
        s->Play();
        const double near = Listen().Loudest();
        s->GetTransform().SetPosition({0, 0, 8});
        const double far = Listen().Loudest();
        // Going from 1 m to 8 m, a placed sound falls to an eighth, as gain goes with the inverse
        // of distance. A flat one keeps its level.
        if (blend > 0) EXPECT_NEAR(far / near, 1.0 / 8, 0.02);
        else EXPECT_NEAR(far / near, 1.0, 0.02);
        world.Destroy(&s->GetGameObject());
    }
}

TEST_F(LoopbackTest, AWallBetweenTakesTheHighsMoreThanTheLows) {
    RegisterEngineTypes();  // the wall's collider
    GameObject* wall = world.CreateObject("Wall");
    wall->GetTransform().SetPosition({0, 0, 2});
    // A slab 0.2 m thick at z = 2, halfway between the listener at the origin and the source at z
    // = 4, and wide enough to cut the straight line between them.
    wall->AddComponent<BoxCollider>()->SetSize({4, 4, 0.2f});
    struct Case {
        double freq;
        double lowest, highest;  // of the muffled level over the clear one
    };
    // The low tone has to keep 40 to 70 percent of its level and the high one at most 30. A plain
    // volume cut would treat both alike and fail one of the two.
    for (const Case& c : {Case{80, 0.4, 0.7}, Case{8000, 0.0, 0.3}}) {
        SCOPED_TRACE(c.freq);
        AudioSource* s = Source("Steps", {0, 0, 4}, Tone("steps", 5, c.freq));
        s->loop = true;
        s->occlusionMask = {"Default"};
        // The clear level is taken with the wall switched off and the muffled one with it on, from
        // the same source at the same distance, so their ratio holds the wall's effect alone.
        wall->SetActive(false);
        s->Play();
        const double clear = Listen().Loudest();
        wall->SetActive(true);
        // Half a second of frames without rendering: the muffling eases in with frame time, while
        // the loopback device plays nothing in between.
        for (int i = 0; i < 30; ++i) world.Tick(1.0f / 60);  // past the easing
        const double muffled = Listen().Loudest();
        ASSERT_GT(clear, kAudible);
        EXPECT_GE(muffled / clear, c.lowest);
        EXPECT_LE(muffled / clear, c.highest);
        world.Destroy(&s->GetGameObject());
        // A frame after the destroy, so the old voice is dropped before the next frequency is
        // measured.
        world.Tick(1.0f / 60);
    }
}

TEST_F(LoopbackTest, OneShotEndsAndFreesItsVoiceLoopKeepsGoing) {
    // 0.05 s is 2205 frames, fewer than the 2560 a single Listen renders, so the loop has to come
    // round inside each measurement.
    AudioSource* tap = Source("Tap", {0, 0, 2}, Tone("water", 0.05f));
    tap->loop = true;
    tap->Play();
    AudioSource* door = Source("Door", {0, 0, 2}, nullptr);
    door->PlayOneShot(Tone("click", 0.05f));
    EXPECT_GT(Listen().Loudest(), kAudible);
    // The click is shorter than what was just rendered, yet its voice still counts: ended voices
    // are handed back in a later frame, which the Listen calls below provide.
    EXPECT_EQ(device->VoicesInUse(), 2);
    tap->Stop();
    for (int i = 0; i < 3; ++i) Listen();
    EXPECT_LT(Listen().Loudest(), kSilent);
    EXPECT_EQ(device->VoicesInUse(), 0) << "the ended one-shot gave its voice back";

    tap->Play();
    // Each round outlasts the clip, so a loop that stopped after its first pass would be silent by
    // the second one.
    for (int i = 0; i < 5; ++i) EXPECT_GT(Listen().Loudest(), kAudible) << "a 50 ms loop still sounds after " << i;
    tap->Play();
    tap->Play();
    Listen();
    EXPECT_EQ(device->VoicesInUse(), 1) << "Play starts over on the source's one voice";
}

TEST_F(LoopbackTest, FullPoolGivesUpTheOldestLeastImportantVoice) {
    // The two sources sit on opposite sides, so the channel that goes quiet tells which sound lost
    // its voice.
    AudioSource* left = Source("Left", {-3, 0, 0}, nullptr);
    AudioSource* right = Source("Right", {3, 0, 0}, nullptr);
    left->PlayOneShot(Tone("creak", 2));
    // With the creak this makes four, exactly the pool, and the creak is the oldest. The pitches
    // differ, so the steps are not copies of one tone.
    for (int i = 0; i < kVoices - 1; ++i) right->PlayOneShot(Tone("step", 2, 300 + 50 * i));
    Level level = Listen();
    EXPECT_GT(level.left, kAudible) << "every sound has a voice";
    EXPECT_EQ(device->VoicesInUse(), kVoices);

    // The fifth sound for four voices. All have the same priority, so age decides.
    right->PlayOneShot(Tone("step", 2, 500));
    level = Listen();
    EXPECT_EQ(device->VoicesInUse(), kVoices);
    EXPECT_LT(level.left, 0.05 * level.right) << "the oldest sound, on the left, gave way";

    // A sound less important than everything playing is the one that goes without.
    AudioSource* minor = Source("Minor", {-3, 0, 0}, nullptr);
    // A higher number means less important: 200 yields to what is playing, while the 0 further
    // down displaces it.
    minor->priority = 200;
    minor->PlayOneShot(Tone("drip", 2));
    level = Listen();
    EXPECT_LT(level.left, 0.05 * level.right);
    // A more important one takes a voice.
    AudioSource* major = Source("Major", {-3, 0, 0}, nullptr);
    major->priority = 0;
    major->PlayOneShot(Tone("shot", 2));
    level = Listen();
    EXPECT_GT(level.left, kAudible);
}

TEST(AudioDeviceTest, HeadlessRecordsAndAWindowGetsAWorkingOutputEitherWay) {
    Log::SetConsole(false);
    auto headless = MakeAudioOutput(true);
    // Headless runs get an output that records, so sound can be checked without a device.
    EXPECT_NE(dynamic_cast<RecordingAudioOutput*>(headless.get()), nullptr);

    LogCapture log;
    auto windowed = MakeAudioOutput(false);
    ASSERT_NE(windowed, nullptr);
    // The build runs this both with and without a device (see tests/CMakeLists.txt).
    if (const char* expect = std::getenv("WH_EXPECT_SOUND_DEVICE")) {
        // "1" demands a real device and any other value demands that there is none. With the
        // variable unset either result is accepted.
        EXPECT_EQ(dynamic_cast<OpenALOutput*>(windowed.get()) != nullptr, std::string(expect) == "1");
    }
    if (dynamic_cast<OpenALOutput*>(windowed.get()) == nullptr) {
        EXPECT_NE(dynamic_cast<NullAudioOutput*>(windowed.get()), nullptr);
        EXPECT_EQ(log.Lines().size(), 1u) << "the missing device is told once";
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "the game runs silent"));
        log.Clear();
        // Whether the warning was given is remembered across calls, so a second output made in the
        // same process adds no line.
        auto again = MakeAudioOutput(false);
        EXPECT_TRUE(log.Lines().empty()) << "and only once";
    }
    // Whatever was chosen takes a whole frame's traffic.
    World world;
    world.AddSystem(std::make_unique<AudioSystem>(std::move(windowed)));
    auto* s = world.CreateObject("Radio")->AddComponent<AudioSource>();
    s->clip = Tone("static", 0.5f);
    s->Play();
    // The two ticks add up to 0.6 s, past the clip's 0.5 s. The source must have ended by frame
    // time, whichever output is underneath and however little real time went by.
    world.Tick(0.1f);
    world.Tick(0.5f);
    EXPECT_FALSE(s->IsPlaying());
    Log::SetConsole(true);
}

// Probing the sound card writes nothing to the terminal, whether a device opens or not (the
// build also runs this with ALSA as OpenAL's only backend: see tests/CMakeLists.txt).
TEST(AudioDeviceTest, ProbingTheDeviceWritesNothingToTheTerminal) {
    Log::SetConsole(false);
    testing_support::TempDir dir;
    const std::string terminal = dir.File("stderr.txt");
    // Anything still buffered belongs to the real terminal and has to leave before descriptor 2 is
    // redirected.
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Checked before dup2, so that a failure to open the file leaves stderr as it was.
    ASSERT_GE(file, 0);
    // Swaps the descriptor itself, not a C++ stream, so text written straight to descriptor 2 by
    // OpenAL or ALSA is caught as well.
    dup2(file, 2);
    LogCapture log;
    auto output = MakeAudioOutput(false);
    // Flushed while descriptor 2 still leads to the file; after the restore, buffered text would
    // escape to the terminal and the test would miss it.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    // An unreadable file gives "?", which fails the comparison, so it can't pass for an empty one.
    EXPECT_EQ(Files::ReadAll(terminal).value_or("?"), "");
    // At most one and not exactly one: a device may exist, or an earlier test in the same process
    // may have used up the single warning.
    EXPECT_LE(log.Lines().size(), 1u) << "a missing device is told once, in the game's own words";
    Log::SetConsole(true);
}

}  // namespace
