#pragma once
// The model loader's private tools: refusing a file, the turn into the game's frame, and
// reading accessors, primitives and animations only after checking them against their
// buffers. tinygltf's types appear here and in the loader's own files, nowhere else.
#include "engine/assets/Model.h"

#include <tiny_gltf.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace engine::ModelRead {

namespace tg = tinygltf;

// Thrown inside the loader only and caught where the file is read: one fault refuses it.
struct Refused {
    std::string why;
};
[[noreturn]] void Refuse(std::string why);

// ---- the game's frame: X mirrored ----
Vec3 Point(Vec3 p);
Quat Rotation(double x, double y, double z, double w);
Mat4 Matrix(const Mat4& m);
// glTF cameras and lights look down their -Z, ours along +Z: such a node is turned half
// round about Y, and its children the other way so they stay where they were.
inline const Quat HalfTurn(0, 0, 1, 0);

// ---- accessors, checked against their views before any element is read ----
struct View {
    const unsigned char* data = nullptr;
    std::size_t stride = 0, count = 0;
    int components = 0, type = 0;
    bool normalized = false;

    double Get(std::size_t i, int c) const {
        const unsigned char* p = data + i * stride;
        switch (type) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, p + 4 * c, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[c] / 255.0 : p[c];
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const double v = static_cast<signed char>(p[c]);
                return normalized ? std::max(v / 127.0, -1.0) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p + 2 * c, 2);
                return normalized ? v / 65535.0 : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, p + 2 * c, 2);
                return normalized ? std::max(v / 32767.0, -1.0) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, p + 4 * c, 4);
                return v;
            }
        }
        return 0;
    }
    float F(std::size_t i, int c) const { return static_cast<float>(Get(i, c)); }
};

int ComponentSize(int type);
int Components(int type);  // 0 for the matrices of 2 and 3 we never read

struct Reader {
    const tg::Model& g;

    const tg::Accessor& Accessor(int index, const std::string& what) const {
        if (index < 0 || static_cast<std::size_t>(index) >= g.accessors.size())
            Refuse(what + " names accessor " + std::to_string(index) + ", which does not exist");
        return g.accessors[static_cast<std::size_t>(index)];
    }

    // The accessor's elements, with its kind among `types` (component types) and
    // `components` numbers each; every element lies inside its view and buffer.
        View Read(int index, const std::string& what, int components, std::initializer_list<int> types) const;
};

// One triangle primitive as a mesh in the game's frame.
std::shared_ptr<const Mesh> ReadPrimitive(const Reader& r, const tg::Primitive& p, const std::string& what);

// A glTF animation as a clip of our animator, keying the nodes by their paths; `turned`
// marks the camera and light nodes turned half round.
std::shared_ptr<const AnimationClip> ReadAnimation(const Reader& r, std::size_t index, const std::vector<ModelNode>& nodes,
                                                   const std::vector<char>& turned, const std::string& file);

}  // namespace engine::ModelRead
