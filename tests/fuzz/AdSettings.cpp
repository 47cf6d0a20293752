// The simulated advertising network's settings file.
#include "FuzzSupport.h"
#include "engine/services/ads/AdSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string path = fuzz::Put("ads.json", data, size);
    engine::ads::ReadAdSettingsFile(path);
    return 0;
}
