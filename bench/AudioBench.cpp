// Cost of sound: generating the shipped clips when they are first loaded, and the
// end-of-frame work of the OpenAL output with every voice busy and every source moving.
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/OpenALOutput.h"
#include "engine/audio/Synth.h"
#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace engine;

namespace {

std::vector<Json> ShippedClips() {
    std::vector<Json> clips;
    for (const auto& entry : std::filesystem::directory_iterator(Assets::Root() + "/sounds"))
        if (entry.path().extension() == ".json")
            if (auto text = Files::ReadAll(entry.path().string())) clips.push_back(Json::parse(*text));
    return clips;
}

// All shipped clips, one after another (what a cold start of every scene costs at most).
void BM_GenerateShippedClips(benchmark::State& state) {
    const std::vector<Json> clips = ShippedClips();
    double seconds = 0;
    for (const Json& c : clips) seconds += c["length"].get<double>();
    std::string error;
    for (auto _ : state)
        for (const Json& c : clips) benchmark::DoNotOptimize(Synthesize(c, error));
    state.counters["clips"] = static_cast<double>(clips.size());
    state.counters["audio_s"] = seconds;
}
BENCHMARK(BM_GenerateShippedClips)->Unit(benchmark::kMillisecond);

// One frame with N looping sources moving around a turning listener, on a loopback device
// (the frame's AL calls, not the mixing, which runs on the device's own thread in a game).
void BM_FrameWithMovingSources(benchmark::State& state) {
    Log::SetConsole(false);
    RegisterAudioTypes();
    World world;
    auto out = OpenALOutput::OpenLoopback(44100, OpenALOutput::kDefaultVoices);
    if (!out) {
        state.SkipWithError("no loopback device");
        return;
    }
    OpenALOutput* device = out.get();
    world.AddSystem(std::make_unique<AudioSystem>(std::move(out)));
    GameObject* ears = world.CreateObject("Camera");
    ears->AddComponent<AudioListener>();
    AudioClip tone{.name = "hum", .length = 1, .sampleRate = 44100, .channels = 1};
    tone.samples.assign(44100, 1000);
    auto clip = std::make_shared<const AudioClip>(std::move(tone));
    std::vector<GameObject*> objects;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject* o = world.CreateObject("Source");
        auto* s = o->AddComponent<AudioSource>();
        s->clip = clip;
        s->loop = true;
        s->spatialBlend = 1;
        s->Play();
        objects.push_back(o);
    }
    float t = 0;
    for (auto _ : state) {
        t += 0.016f;
        ears->GetTransform().SetEulerAngles({0, t * 30, 0});
        for (std::size_t i = 0; i < objects.size(); ++i)
            objects[i]->GetTransform().SetPosition({std::sin(t + i), 0, std::cos(t + i) * 5});
        world.Tick(0.016f);
    }
    state.counters["voices"] = device->VoicesInUse();
}
BENCHMARK(BM_FrameWithMovingSources)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
