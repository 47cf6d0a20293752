// An animator controller or an animation clip file (the first byte chooses), read as their
// loaders read them below the cache.
#include "FuzzSupport.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/platform/JsonRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    if (size == 0) return 0;
    const bool clip = data[0] & 1;
    const std::string_view text = fuzz::Text(data + 1, size - 1);
    const std::string file = clip ? "clips/Fuzz.json" : "animators/Fuzz.json";
    engine::ReadPlace at(file);
    auto json = engine::ParseJson(text, at);
    if (!json) return 0;
    if (clip) engine::AnimationClip::Parse(*json, "Fuzz", at);
    else engine::AnimatorController::Parse(*json, "Fuzz", file);
    return 0;
}
