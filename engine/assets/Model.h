#pragma once
// Models from glTF 2.0 files: `.glb`, or `.gltf` with embedded or external buffers and
// images, found under <assets>/models/ by plain name. A file is checked through before
// anything in it is used (indices, accessors and views against their buffers, the kinds of
// JSON members, the node graph, numbers, required extensions); a bad file is refused with
// one error naming it and what is wrong.
//
// Everything is converted to the game's frame on reading: glTF is right-handed (+Y up,
// +Z the asset's front), the game left-handed with the same up and front, so X is mirrored
// (positions, normals, tangents, rotations, animation keys) and triangles are turned round.
#include "engine/anim/AnimationClip.h"
#include "engine/math/Math.h"
#include "engine/assets/Mesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// An image as stored in the file (PNG or JPEG); it is decoded only when drawn, so headless
// runs never pay for pixels.
struct ModelImage {
    std::vector<unsigned char> encoded;
    int width = 0, height = 0;
};

struct ModelMaterial {
    std::string name;
    Color baseColor = Color::White();  // linear, as glTF keeps it
    int baseColorImage = -1;           // indices into Model::images; -1 for none
    int normalImage = -1;
    float normalScale = 1;
    float metallic = 1, roughness = 1;
    int metallicRoughnessImage = -1;  // roughness in G, metalness in B
    Vec3 emission{0, 0, 0};           // linear, strength included
    int emissionImage = -1;
    bool doubleSided = false;
};

// One primitive of a glTF mesh: triangles drawn with one material.
struct ModelSubmesh {
    std::shared_ptr<const Mesh> mesh;
    int material = -1;  // -1: the default material (white, rough)
};

struct ModelMesh {
    std::string name;
    std::vector<ModelSubmesh> parts;
    Vec3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};  // over every part
};

enum class ColliderHint { None, Box, Mesh, Convex };

// Import hints from a node's extras (Blender custom properties); see docs/ARCHITECTURE.md.
struct ImportHints {
    std::string tag;        // empty: untagged
    std::string layer;      // layer name; empty: Default
    ColliderHint collider = ColliderHint::None;
    bool trigger = false;
    bool navStatic = false;
    bool isStatic = false;
    std::string templateName;  // components of this template go on the node's object
    bool active = true;
    bool hasColliderSize = false, hasColliderCenter = false;
    Vec3 colliderSize{1, 1, 1}, colliderCenter{0, 0, 0};  // box overrides, in the game's frame
};

struct ModelCamera {
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f, farClip = 200;
};

struct ModelLight {
    int type = 1;  // LightType: 0 directional, 1 point, 2 spot
    Color color = Color::White();
    float intensity = 1;
    float range = 10;
    float spotAngle = 30, innerSpotAngle = 20;  // full angles, degrees
};

struct ModelSkin {
    std::vector<int> joints;        // node indices
    std::vector<Mat4> inverseBind;  // one per joint, in the game's frame
};

struct ModelNode {
    std::string name;  // unique among its siblings ("Node 3" when the file has none)
    std::string path;  // names from the model's root object down, "Armature/Hip"
    int parent = -1;
    std::vector<int> children;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    int mesh = -1, skin = -1, camera = -1, light = -1;
    ImportHints hints;
};

class Model {
public:
    std::string name;
    std::string file;
    std::vector<ModelNode> nodes;
    std::vector<int> roots;  // the nodes of the file's scene, in order
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelImage> images;
    std::vector<ModelCamera> cameras;
    std::vector<ModelLight> lights;
    std::vector<ModelSkin> skins;
    // Animations as clips of our animator, keying the nodes by path from the model's root.
    std::vector<std::shared_ptr<const AnimationClip>> animations;

    std::shared_ptr<const AnimationClip> FindAnimation(const std::string& clip) const;

    // Reads any file (tests, tools); null with `error` set when it is refused.
    static std::shared_ptr<const Model> Read(const std::string& path, std::string* error);
    // <assets>/models/NAME.glb, else NAME.gltf; read once and kept. Null when the name is
    // not plain, the file is missing or it is refused: the reason goes to `error`, or to the
    // log (once per name) without one.
    static std::shared_ptr<const Model> Load(const std::string& name, std::string* error = nullptr);
};

}  // namespace engine
