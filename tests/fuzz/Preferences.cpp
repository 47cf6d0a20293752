// The preference file: read, every key read back, written again.
#include "FuzzSupport.h"
#include "engine/platform/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string path = fuzz::Put("data/prefs.json", data, size);
    engine::PrefStore store;
    store.Open(path);
    store.GetInt("playerdrink");
    store.GetString("ModeSelected");
    store.SetInt("fuzz", 1);
    store.Save();
    return 0;
}
