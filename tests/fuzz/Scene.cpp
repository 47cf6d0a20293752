// A scene file, loaded into a world as the game loads one and run for a frame; it may name
// the shipped templates, models, sounds and animators.
#include "FuzzSupport.h"
#include "engine/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string path = fuzz::Put("Fuzz.json", data, size);
    engine::World world;
    world.SetDeterministicLoads(true);
    if (world.LoadSceneNow(path)) world.Tick(1.0f / 60);
    return 0;
}
