// Frame cost of the lives timer. With full lives it moves the clock's stored moment to
// the present every frame, so the preference file changes every frame; the second case
// shows what that costs against a countdown frame that stores nothing.
#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Graphics.h"
#include "game/GameTypes.h"
#include "game/frontend/Counnter.h"
#include "game/player/LifeTimerCounter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

class TimerScene {
public:
    explicit TimerScene(int lives) {
        std::string tmpl = "/tmp/wronghouse-bench-XXXXXX";
        path_ = mkdtemp(tmpl.data());
        engine::Log::SetConsole(false);
        game::RegisterGameTypes();
        engine::PlayerPrefs::Store().Open(engine::Files::Join(path_, "prefs.json"));
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetInt("lives", lives);
        engine::PlayerPrefs::SetString("lastsavedate1", Counnter::Encode(engine::DateTime::Now()));
        world_ = std::make_unique<engine::World>();
        auto* text = world_->CreateObject("Text")->AddComponent<engine::Text>();
        world_->CreateObject("Clock")->AddComponent<Counnter>();
        world_->CreateObject("Timer")->AddComponent<LifeTimerCounter>()->life_timer = text;
        world_->Tick(1.0f / 60);
    }
    ~TimerScene() {
        world_.reset();
        engine::PlayerPrefs::Store().Open("");
        std::filesystem::remove_all(path_);
    }
    void Frame(float dt = 1.0f / 60) { world_->Tick(dt); }

private:
    std::string path_;
    std::unique_ptr<engine::World> world_;
};

void BM_LivesTimerFrameCountingDown(benchmark::State& state) {
    TimerScene scene(3);
    // Short frames, so that no minute completes and nothing is stored while measuring.
    for (auto _ : state) scene.Frame(1e-4f);
}
BENCHMARK(BM_LivesTimerFrameCountingDown)->Unit(benchmark::kMicrosecond);

void BM_LivesTimerFrameFullLives(benchmark::State& state) {
    TimerScene scene(5);
    for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_LivesTimerFrameFullLives)->Unit(benchmark::kMicrosecond);

}  // namespace
