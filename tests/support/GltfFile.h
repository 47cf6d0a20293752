#pragma once
// glTF files made in code for the model suites: a small model that a test can write as
// .glb, as .gltf with the buffer embedded, or as .gltf with the buffer in a .bin file next
// to it, and mutate (its JSON or its bytes) to make a broken one.
#include "engine/scene/Reflect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct GltfFile {
    engine::Json json;
    std::vector<unsigned char> bin;

    GltfFile();
    // Appends the bytes as a buffer view (4-byte aligned) with one accessor over them.
    int AddAccessor(const void* data, std::size_t bytes, int componentType, std::size_t count, const char* type);
    // A mesh of one triangle primitive; returns its index.
    int AddMesh(const std::string& name, const std::vector<float>& positions, const std::vector<float>& normals,
                const std::vector<std::uint16_t>& indices, int material = -1);
    int AddNode(engine::Json node, int parent = -1);  // parent -1: a root of the scene

    engine::Json Embedded() const;                  // the JSON with the buffer as a data URI
    void WriteGltf(const std::string& path) const;  // that JSON
    void WriteGltfWithBin(const std::string& path, const std::string& binName) const;
    void WriteGlb(const std::string& path) const;
};

// Root "Room" with "Floor" (a 4 x 0.2 x 4 box mesh, hints: navStatic, box collider, tag
// "Floor", layer "Water"), under it "Lamp" (a KHR punctual spot light) and "Door" (the
// box mesh again, hints: mesh collider, trigger, inactive); also "Eye", a camera.
// The box mesh has a red material. Floor's translation is (1, 0, 2) in glTF's frame.
GltfFile RoomModel();

// "Arm": root joint "Shoulder" at the origin with child joint "Elbow" one unit up (+Y), a
// skinned strip "Skin" bound to both, and the animation "Bend" turning Elbow about glTF's
// Z from 0 to 90 degrees over 1 s, and "Lift" moving Shoulder from y 0 to 2 over 1 s.
GltfFile ArmModel();

}  // namespace testing_support
