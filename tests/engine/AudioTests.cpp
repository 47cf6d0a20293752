// Sound sources against the recording output: what is played when, for how long, how
// loud; and finding clips on disk.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdint>

using namespace engine;

namespace {

// Drives audio sources by hand against a recording output and checks the commands, durations and
// volumes that result, then checks how clips are loaded from disk and stored in scene fields. The
// fixture puts an audio system into a world and keeps a pointer to its output, whose events the
// tests read after calling a source or ticking. Durations follow from the clip lengths set here
// and the 0.25 s passed to each tick. The disk tests write small files into a temporary folder and
// point AudioClips at it before loading.
ClipRef MakeClip(const std::string& name, float length) { return std::make_shared<const AudioClip>(AudioClip{.name = name, .length = length}); }

class AudioTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        RegisterAudioTypes();
        auto output = std::make_unique<RecordingAudioOutput>();
        recording = output.get();
        world.AddSystem(std::make_unique<AudioSystem>(std::move(output)));
    }
    void TearDown() override {
        AudioListener::SetVolume(1);
        AudioListener::SetPaused(false);
        // The clip root is static like the listener settings, so it must not go on naming a
        // temporary folder after the test that set it.
        AudioClips::SetRoot("");
        Log::SetConsole(true);
    }

    // A source that does not play by itself.
    AudioSource* Source(const std::string& name, ClipRef clip) {
        auto* s = world.CreateObject(name)->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = std::move(clip);
        return s;
    }
    std::vector<AudioEventKind> Kinds() const {
        std::vector<AudioEventKind> kinds;
        for (const AudioEvent& e : recording->Events()) kinds.push_back(e.kind);
        return kinds;
    }

    World world;
    RecordingAudioOutput* recording = nullptr;
};

using Kind = AudioEventKind;

// Every headless run records: hours of footsteps keep only the latest commands.
TEST_F(AudioTest, RecordingKeepsTheLatestCommandsOnly) {
    AudioSource* steps = Source("Steps", MakeClip("step", 0.2f));
    const std::size_t total = RecordingAudioOutput::kEventsKept + 20;
    // The scale i / total serves as a serial number for each command. With 20 more commands than
    // are kept, numbers 0 to 19 drop out, so the front must be number 20 and the back total - 1.
    for (std::size_t i = 0; i < total; ++i) steps->PlayOneShot(steps->clip, static_cast<float>(i) / total);
    ASSERT_EQ(recording->Events().size(), RecordingAudioOutput::kEventsKept);
    EXPECT_FLOAT_EQ(recording->Events().front().volumeScale, 20.f / total);
    EXPECT_FLOAT_EQ(recording->Events().back().volumeScale, static_cast<float>(total - 1) / total);
}

TEST_F(AudioTest, CommandsAreRecordedOnlyWhenTheyChangeSomething) {
    AudioSource* radio = Source("Radio", MakeClip("static", 2));
    radio->volume = 0.8f;
    radio->Play();
    world.Tick(0.25f);
    radio->PlayOneShot(MakeClip("knock", 0.5f), 0.5f);
    radio->Pause();
    // Pausing twice, stopping twice and resuming after a stop change nothing, so the seven calls
    // from PlayOneShot on leave four events.
    radio->Pause();
    radio->UnPause();
    radio->Stop();
    radio->Stop();
    radio->UnPause();

    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::OneShot, Kind::Pause, Kind::UnPause, Kind::Stop}));
    const auto& e = recording->Events();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].object, "Radio");
    EXPECT_EQ(e[0].clip, "static");
    EXPECT_EQ(e[0].realTime, 0);
    EXPECT_FLOAT_EQ(e[0].volume, 0.8f);
    EXPECT_EQ(e[1].clip, "knock");
    EXPECT_EQ(e[1].realTime, 0.25);
    EXPECT_FLOAT_EQ(e[1].volume, 0.4f);
    // Stop names the source's own clip, not the one-shot that was played last.
    EXPECT_EQ(e[4].clip, "static");
    EXPECT_EQ(e[0].source, e[4].source);
}

TEST_F(AudioTest, OnlyAnActiveSourcePlaysAndItStopsWhenItGoes) {
    GameObject* clock = world.CreateObject("Clock");
    // Inactive before the source is added, so nothing plays until the object is enabled;
    // playOnAwake keeps its default here, unlike in Source().
    clock->SetActive(false);
    auto* source = clock->AddComponent<AudioSource>();
    source->clip = MakeClip("tick", 1);
    source->loop = true;
    LogCapture log;
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Play on 'Clock': the source is not active and enabled"));
    EXPECT_TRUE(recording->Events().empty());

    clock->SetActive(true);  // plays on enable
    EXPECT_TRUE(source->IsPlaying());
    clock->SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
    clock->SetActive(true);
    world.Destroy(clock);
    world.Tick(0.25f);
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::Play, Kind::Stop}));
}

// Frames of 0.25 s against a clip of 1 s.
TEST_F(AudioTest, OneOffPlaysForItsLengthInRealTimeWhileNotPaused) {
    struct Case {
        const char* what;
        bool loop = false;
        float pitch = 1;
        float timeScale = 1;
        bool listenerPause = false;
        bool sourcePause = false;
        int pausedFrames = 0;
        int framesPlaying = 4;  // frames from Play until IsPlaying() turns false; 0: never
    };
    // A plain 1 s clip takes 1 / 0.25 = 4 frames. Paused frames add to that (3 + 4 = 7, 2 + 4 =
    // 6), double pitch uses up 0.5 s of clip per frame and so needs 2, and a game time scale of 0
    // changes nothing because sound runs on real time.
    const std::vector<Case> cases = {
        {.what = "plain"},
        {.what = "game time stopped", .timeScale = 0},
        {.what = "listener paused", .listenerPause = true, .pausedFrames = 3, .framesPlaying = 7},
        {.what = "source paused", .sourcePause = true, .pausedFrames = 2, .framesPlaying = 6},
        {.what = "double pitch", .pitch = 2, .framesPlaying = 2},
        {.what = "looping", .loop = true, .framesPlaying = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioSource* s = Source(c.what, MakeClip("bell", 1));
        s->loop = c.loop;
        s->pitch = c.pitch;
        world.GetTime().SetTimeScale(c.timeScale);
        s->Play();
        if (c.listenerPause) AudioListener::SetPaused(true);
        if (c.sourcePause) s->Pause();
        for (int i = 0; i < c.pausedFrames; ++i) world.Tick(0.25f);
        // Both pauses are lifted whichever one the case used; lifting a pause that was not set has
        // no effect.
        AudioListener::SetPaused(false);
        s->UnPause();

        int frames = c.pausedFrames;
        // The cap of 40 frames (10 s) ends the wait for the looping case, which is still playing
        // then and is counted as 0.
        while (s->IsPlaying() && frames < 40) {
            world.Tick(0.25f);
            ++frames;
        }
        EXPECT_EQ(s->IsPlaying() ? 0 : frames, c.framesPlaying);
        // The looping source would otherwise go on sounding through the remaining cases in this
        // shared world.
        s->Stop();
        world.GetTime().SetTimeScale(1);
    }
}

// Pauses a source from inside a frame, as game code does.
class PauseInUpdate : public Component {
public:
    AudioSource* source = nullptr;
    std::uint64_t frame = 0;
    void Update() override {
        if (Time().frameCount == frame) source->Pause();
    }
};

TEST_F(AudioTest, PauseDuringAFrameCountsWhatPlayedUpToIt) {
    AudioSource* s = Source("Clock", MakeClip("chime", 1));
    auto* pauser = world.CreateObject("Pauser")->AddComponent<PauseInUpdate>();
    pauser->source = s;
    pauser->frame = 2;
    s->Play();
    for (int i = 0; i < 3; ++i) world.Tick(0.25f);  // played 0.5 s, paused in the second frame
    // The third frame fell within the pause and adds nothing, so 0.5 s is left: 0.75 s after the
    // next frame, still playing, and 1 s after the one that follows.
    s->UnPause();
    world.Tick(0.25f);
    EXPECT_TRUE(s->IsPlaying());
    world.Tick(0.25f);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioTest, StopReachesOneShotsUntilTheyHaveEnded) {
    AudioSource* hall = Source("Hall", nullptr);
    hall->PlayOneShot(MakeClip("knock", 0.5f));
    EXPECT_FALSE(hall->IsPlaying()) << "one-shots are not the source's clip";
    // Recorded although the source has no clip of its own, because the knock is still sounding.
    hall->Stop();
    hall->PlayOneShot(MakeClip("knock", 0.5f));
    world.Tick(0.25f);
    world.Tick(0.25f);
    hall->Stop();  // nothing sounds any more
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::OneShot, Kind::Stop, Kind::OneShot}));
}

TEST_F(AudioTest, EffectiveVolumeTakesListenerVolumeAndMute) {
    struct Case {
        float volume;
        float listener;
        bool mute;
        float recorded;
        float effective;
    };
    // The recorded volume is the clamped source volume alone; the effective one also takes in the
    // listener and mute. For example, 1.5 is clamped to 1, and 1 * 0.5 gives 0.5, while mute turns
    // 0.8 into 0 only in the effective value.
    const std::vector<Case> cases = {
        {0.8f, 0.5f, false, 0.8f, 0.4f},
        {0.8f, 1.0f, true, 0.8f, 0.0f},
        {1.5f, 0.5f, false, 1.0f, 0.5f},  // source volume clamped
        {0.5f, 2.0f, false, 0.5f, 0.5f},  // listener volume clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.listener << " " << c.mute);
        recording->Clear();
        AudioSource* s = Source("Fan", MakeClip("hum", 1));
        s->volume = c.volume;
        s->mute = c.mute;
        AudioListener::SetVolume(c.listener);
        s->Play();
        ASSERT_EQ(recording->Events().size(), 1u);
        EXPECT_FLOAT_EQ(recording->Events()[0].volume, c.recorded);
        EXPECT_FLOAT_EQ(recording->Events()[0].effectiveVolume, c.effective);
        s->Stop();
    }
}

// ---------------------------------------------------------------- clips on disk

void Put16(std::string& s, std::uint16_t v) {
    // Low byte first, as RIFF files need on any host: 0x1234 is written as 0x34, 0x12.
    for (int i = 0; i < 2; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A PCM wave file with a comment chunk of odd size (padded) before its samples.
std::string Wave(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, std::uint32_t samplesBytes,
                 std::uint32_t declaredBytes) {
    std::string body = "WAVE";
    body += "fmt ";
    // Size of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes. The 1 after it
    // marks plain PCM.
    Put32(body, 16);
    Put16(body, 1);
    Put16(body, channels);
    Put32(body, rate);
    // Bytes per second, then bytes per sample frame below: 22050 Hz, 2 channels and 16 bits give
    // 88200 and 4.
    Put32(body, rate * channels * bits / 8);
    Put16(body, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(body, bits);
    body += "LIST";
    Put32(body, 3);
    // The chunk declares 3 bytes but takes up 4, since RIFF chunks start on even offsets. The
    // explicit length keeps the zero byte, which would otherwise end the string.
    body += std::string("abc\0", 4);
    body += "data";
    Put32(body, declaredBytes);
    body += std::string(samplesBytes, '\x80');
    std::string file = "RIFF";
    // The RIFF size leaves out the 8 bytes of its own tag and size field, so it is the length of
    // body.
    Put32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

TEST_F(AudioTest, ClipsAreFoundAsRecordingsOrGeneratedSounds) {
    testing_support::TempDir dir;
    ASSERT_TRUE(Files::MakeDirs(dir.File("sounds")));
    auto put = [&](const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(Files::WriteAtomic(dir.File("sounds/" + name), bytes));
    };
    // Length is sample bytes over bytes per second: 12000 / 8000 = 1.5 s here, and 44100 / 88200 =
    // 0.5 s for the steps.
    put("creak.wav", Wave(8000, 1, 8, 12000, 12000));
    put("steps.wav", Wave(22050, 2, 16, 44100, 44100));
    // The declared size cannot be used, so the expected 0.5 s comes from the 4000 bytes really
    // present at 8000 per second.
    put("stream.wav", Wave(8000, 1, 8, 4000, 0xFFFFFFFF));  // size left open by a streaming writer
    put("broken.wav", "RIFF....WAVX");
    put("heartbeat.json", R"({"length": 2.5, "bpm": 70})");
    put("nolength.json", R"({"bpm": 70})");
    AudioClips::SetRoot(dir.Path());

    struct Case {
        const char* name;
        float length;  // < 0: not found
        bool logged;
    };
    const std::vector<Case> cases = {
        {"creak", 1.5f, false},   {"steps", 0.5f, false},    {"stream", 0.5f, false}, {"heartbeat", 2.5f, false},
        {"missing", -1, false},   {"broken", -1, true},      {"nolength", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ClipRef clip = AudioClips::Load(c.name);
        // A name with no file is silently null, while a file that exists but cannot be used is
        // also logged.
        EXPECT_EQ(!log.Lines().empty(), c.logged);
        if (c.length < 0) {
            EXPECT_EQ(clip, nullptr);
            continue;
        }
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name, c.name);
        EXPECT_FLOAT_EQ(clip->length, c.length);
        EXPECT_EQ(AudioClips::Load(c.name), clip) << "read once, then shared";
    }
    EXPECT_EQ(AudioClips::Load("heartbeat")->generator["bpm"], 70);
    EXPECT_TRUE(AudioClips::Load("creak")->generator.is_null());
    // A name from a scene never leads out of the sounds folder, even to a clip that is there.
    const std::string folder = std::filesystem::path(dir.Path()).filename().string();
    EXPECT_EQ(AudioClips::Load("../" + folder + "/heartbeat"), nullptr);
}

TEST_F(AudioTest, ClipFieldIsWrittenAndReadByName) {
    testing_support::TempDir dir;
    ASSERT_TRUE(Files::MakeDirs(dir.File("sounds")));
    ASSERT_TRUE(Files::WriteAtomic(dir.File("sounds/door.json"), R"({"length": 1})"));
    AudioClips::SetRoot(dir.Path());

    WriteContext w;
    EXPECT_EQ(Codec<ClipRef>::Write(AudioClips::Load("door"), w), "door");
    EXPECT_EQ(Codec<ClipRef>::Write(nullptr, w), nullptr);

    ReadContext r;
    r.file = "hall.json";
    ClipRef clip;
    Codec<ClipRef>::Read("door", clip, r);
    // Comparing pointers works because loading the same name again returns the shared clip.
    EXPECT_EQ(clip, AudioClips::Load("door"));
    Codec<ClipRef>::Read(nullptr, clip, r);
    EXPECT_EQ(clip, nullptr);
    EXPECT_EQ(r.errors, 0);

    LogCapture log;
    clip = AudioClips::Load("door");
    // An unknown name and a value of the wrong type each add one error, and the messages name the
    // file set in the context.
    Codec<ClipRef>::Read("dor", clip, r);
    Codec<ClipRef>::Read(3, clip, r);
    EXPECT_EQ(r.errors, 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "hall.json: unknown sound \"dor\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "hall.json: expected a sound name or null"));
    EXPECT_EQ(clip, AudioClips::Load("door")) << "a failed read leaves the field as it was";
}

}  // namespace
