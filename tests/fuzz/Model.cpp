// A glTF model: binary (.glb) when it starts with the binary magic, text (.gltf) otherwise.
#include "FuzzSupport.h"
#include "engine/assets/Model.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    const std::string path = fuzz::Put(binary ? "models/Fuzz.glb" : "models/Fuzz.gltf", data, size);
    std::string error;
    engine::Model::Read(path, &error);
    return 0;
}
