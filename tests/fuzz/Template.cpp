// A template file, read by name as components ask for one and copied into a world.
#include "FuzzSupport.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    static const bool rooted = [] {
        engine::Assets::SetRoot(fuzz::Scratch());
        return true;
    }();
    (void)rooted;
    fuzz::Put("templates/Fuzz.json", data, size);
    engine::Template::ClearCache();
    engine::Template t = engine::Template::Load("Fuzz");
    if (!t.Valid()) return 0;
    engine::World world;
    world.Instantiate(t);
    world.Tick(1.0f / 60);
    return 0;
}
