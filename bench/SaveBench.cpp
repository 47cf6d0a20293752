// Cost of writing the save record through, unchanged and changed.
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "game/core/SaveLoad.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Gives each benchmark run its own temporary directory, which is deleted with everything in it
// when the object goes out of scope.
class SaveFolder {
public:
    SaveFolder() {
        // mkdtemp overwrites the six X's in place, so the template has to be a writable string.
        std::string tmpl = "/tmp/wronghouse-bench-XXXXXX";
        path_ = mkdtemp(tmpl.data());
        engine::Log::SetConsole(false);
        engine::Application::SetPersistentDataPath(path_);
        // The instance is global and outlives a run, so this drops the Coins an earlier run added.
        SaveData::Instance = SaveData();
        SaveLoad::LoadProgress();
    }
    ~SaveFolder() { std::filesystem::remove_all(path_); }

private:
    std::string path_;
};

void BM_SaveProgressUnchanged(benchmark::State& state) {
    SaveFolder folder;
    // Untimed first save, so that every timed one repeats data already saved.
    SaveLoad::SaveProgress();
    for (auto _ : state) benchmark::DoNotOptimize(SaveLoad::SaveProgress());
}
BENCHMARK(BM_SaveProgressUnchanged)->Unit(benchmark::kMicrosecond);

void BM_SaveProgressChanged(benchmark::State& state) {
    SaveFolder folder;
    for (auto _ : state) {
        // Makes each save differ from the one before; the increment is timed too.
        ++SaveData::Instance.Coins;
        benchmark::DoNotOptimize(SaveLoad::SaveProgress());
    }
}
BENCHMARK(BM_SaveProgressChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
