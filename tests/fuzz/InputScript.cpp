// A script of timed input, as --input reads it.
#include "FuzzSupport.h"
#include "engine/ui/ScriptInputSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string path = fuzz::Put("input.txt", data, size);
    engine::ScriptInputSource script;
    script.Load(path);
    return 0;
}
