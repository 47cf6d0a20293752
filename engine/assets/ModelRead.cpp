/*
 * Reads glTF mesh data into the engine's own mesh form, mirroring X on the way. Reader::Read
 * checks an accessor and hands back a View, and ReadPrimitive pulls each attribute through such a
 * View to fill vertices, skin and indices. Normals and tangents that the file lacks are worked out
 * from what was read, so those steps come last. A fault that is found ends in Refuse, which
 * throws, so the caller gets a finished mesh or none.
 */
#include "engine/assets/ModelRead.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine::ModelRead {

void Refuse(std::string why) { throw Refused{std::move(why)}; }

// Serves for normals as well as positions: mirroring is a pure sign change, so directions need no
// separate rule.
Vec3 Point(Vec3 p) { return {-p.x, p.y, p.z}; }
// Takes glTF's x, y, z, w order, while the Quat constructor wants w first. Mirroring X keeps the
// turn about X and reverses those about Y and Z: a quarter turn about Y, (0, 0.707, 0, 0.707),
// comes out as (0, -0.707, 0, 0.707).
Quat Rotation(double x, double y, double z, double w) {
    return glm::normalize(Quat(static_cast<float>(w), static_cast<float>(x), -static_cast<float>(y), -static_cast<float>(z)));
}
// The mirror is its own inverse, so having it on both sides changes the frame without leaving a
// reflection in the result, and products still compose: (r a r)(r b r) = r (a b) r. A translation
// of (5, 0, 0) becomes (-5, 0, 0).
Mat4 Matrix(const Mat4& m) {
    const Mat4 r = glm::scale(Mat4(1), Vec3(-1, 1, 1));
    return r * m * r;
}

int ComponentSize(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    }
    return 0;
}

int Components(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT4: return 16;
    }
    return 0;  // matrices of 2 and 3 we never read
}

View Reader::Read(int index, const std::string& what, int components, std::initializer_list<int> types) const {
    const tg::Accessor& a = Accessor(index, what);
    const std::string name = what + " (accessor " + std::to_string(index) + ")";
    // A sparse accessor keeps replacement values elsewhere, so reading its view alone would give
    // wrong numbers without any sign of it.
    if (a.sparse.isSparse) Refuse(name + " is sparse, which we do not read");
    // Components gives 0 for the types it does not know, which matches no real component count, so
    // those are refused here too.
    if (Components(a.type) != components || std::find(types.begin(), types.end(), a.componentType) == types.end())
        Refuse(name + " has the wrong type of element");
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= g.bufferViews.size())
        Refuse(name + " has no buffer view");
    const tg::BufferView& v = g.bufferViews[static_cast<std::size_t>(a.bufferView)];
    const std::size_t element = static_cast<std::size_t>(ComponentSize(a.componentType)) * components;
    // A stride of 0 means tightly packed elements: three floats then step by 3 * 4 = 12 bytes.
    const std::size_t stride = v.byteStride ? v.byteStride : element;
    if (stride < element) Refuse(name + ": its view's stride is smaller than an element");
    // An empty accessor skips the test, since count - 1 would wrap round to a huge number. The
    // first two comparisons keep the subtractions in the third from wrapping. With a view of 100
    // bytes, offset 0, element 12 and stride 16, (100 - 12) / 16 = 5, so up to 6 elements pass and
    // the last ends at byte 92.
    if (a.count > 0) {
        // Without overflow: offset + stride * (count - 1) + element <= view length.
        if (a.byteOffset > v.byteLength || v.byteLength - a.byteOffset < element ||
            (a.count - 1) > (v.byteLength - a.byteOffset - element) / stride)
            Refuse(name + " runs past the end of its buffer view");
    }
    View out;
    out.data = g.buffers[static_cast<std::size_t>(v.buffer)].data.data() + v.byteOffset + a.byteOffset;
    out.stride = stride;
    out.count = a.count;
    out.components = components;
    out.type = a.componentType;
    out.normalized = a.normalized;
    // Only floats can hold NaN or infinity. The scan goes through out.Get, so it has to follow the
    // filling of all of out's fields.
    if (a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
        for (std::size_t i = 0; i < out.count; ++i)
            for (int c = 0; c < components; ++c)
                if (!std::isfinite(out.Get(i, c))) Refuse(name + " holds a number that is not finite");
    return out;
}

std::shared_ptr<const Mesh> ReadPrimitive(const Reader& r, const tg::Primitive& p, const std::string& what) {
    auto attribute = [&](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    };
    if (attribute("POSITION") < 0) Refuse(what + " has no POSITION");
    const View pos = r.Read(attribute("POSITION"), what + " POSITION", 3, {TINYGLTF_COMPONENT_TYPE_FLOAT});
    const std::size_t n = pos.count;
    // Every vertex loop below runs to n, the POSITION count, so a shorter attribute would be read
    // past its end. The view is handed back so the check can wrap the Read call.
    auto sameCount = [&](const View& v, const char* name) {
        if (v.count != n) Refuse(what + " " + name + " has " + std::to_string(v.count) + " elements for " + std::to_string(n) + " vertices");
        return v;
    };
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices.resize(n);
    for (std::size_t i = 0; i < n; ++i) mesh->vertices[i].position = Point({pos.F(i, 0), pos.F(i, 1), pos.F(i, 2)});

    const bool hasNormals = attribute("NORMAL") >= 0;
    if (hasNormals) {
        const View v = sameCount(r.Read(attribute("NORMAL"), what + " NORMAL", 3, {TINYGLTF_COMPONENT_TYPE_FLOAT}), "NORMAL");
        for (std::size_t i = 0; i < n; ++i) mesh->vertices[i].normal = Math::Normalized(Point({v.F(i, 0), v.F(i, 1), v.F(i, 2)}));
    }
    if (attribute("TEXCOORD_0") >= 0) {
        const View v = sameCount(r.Read(attribute("TEXCOORD_0"), what + " TEXCOORD_0", 2,
                                        {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                         TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}),
                                 "TEXCOORD_0");
        for (std::size_t i = 0; i < n; ++i) mesh->vertices[i].uv = {v.F(i, 0), v.F(i, 1)};
    }
    const bool hasTangents = attribute("TANGENT") >= 0;
    if (hasTangents) {
        // X is negated as in Point, and w is reduced to exactly 1 or -1 with its sign reversed: a
        // file's 1 is stored as -1, and 0 counts as positive.
        const View v = sameCount(r.Read(attribute("TANGENT"), what + " TANGENT", 4, {TINYGLTF_COMPONENT_TYPE_FLOAT}), "TANGENT");
        // A mirror turns the bitangent round as well.
        for (std::size_t i = 0; i < n; ++i)
            mesh->vertices[i].tangent = {-v.F(i, 0), v.F(i, 1), v.F(i, 2), v.F(i, 3) < 0 ? 1.f : -1.f};
    }
    if (attribute("JOINTS_0") >= 0 || attribute("WEIGHTS_0") >= 0) {
        if (attribute("JOINTS_0") < 0 || attribute("WEIGHTS_0") < 0) Refuse(what + " has joints without weights or weights without joints");
        const View j = sameCount(r.Read(attribute("JOINTS_0"), what + " JOINTS_0", 4,
                                        {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}),
                                 "JOINTS_0");
        const View w = sameCount(r.Read(attribute("WEIGHTS_0"), what + " WEIGHTS_0", 4,
                                        {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                         TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}),
                                 "WEIGHTS_0");
        mesh->skin.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            MeshSkinWeights& s = mesh->skin[i];
            float sum = 0;
            for (int c = 0; c < 4; ++c) {
                s.joints[c] = static_cast<std::uint16_t>(j.Get(i, c));
                // Negative weights are cut to 0 before summing, so they cannot shrink the divisor.
                // Weights 2, 1, -1, 1 become 2, 1, 0, 1 with sum 4, and end as 0.5, 0.25, 0, 0.25.
                s.weights[c] = std::max(w.F(i, c), 0.f);
                sum += s.weights[c];
            }
            // Weights should sum to one; files round them, and a vertex with none follows joint 0.
            if (sum > 1e-6f) s.weights /= sum;
            else s.weights = {1, 0, 0, 0};
            // A joint without weight is never checked against the skin: point it at joint 0,
            // so the shader never indexes past its joint array.
            for (int c = 0; c < 4; ++c)
                if (s.weights[c] <= 0) s.joints[c] = 0;
        }
    }

    if (p.indices >= 0) {
        const View v = r.Read(p.indices, what + " indices", 1,
                              {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                               TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT});
        if (v.count % 3 != 0) Refuse(what + " has " + std::to_string(v.count) + " indices, not whole triangles");
        mesh->indices.resize(v.count);
        for (std::size_t i = 0; i < v.count; ++i) {
            // Kept as a double, which holds every 32-bit index exactly; a float would start
            // merging neighbours above 2^24.
            const double index = v.Get(i, 0);
            // The largest index allowed is n - 1. The normal pass below looks up vertices by these
            // numbers without testing them again.
            if (index >= static_cast<double>(n))
                Refuse(what + " index " + std::to_string(i) + " is " + std::to_string(static_cast<long long>(index)) +
                       " for " + std::to_string(n) + " vertices");
            mesh->indices[i] = static_cast<std::uint32_t>(index);
        }
    } else {
        // Without indices, each three vertices in file order form a triangle, so the count must
        // divide by three here as well.
        if (n % 3 != 0) Refuse(what + " has " + std::to_string(n) + " vertices, not whole triangles");
        mesh->indices.resize(n);
        for (std::size_t i = 0; i < n; ++i) mesh->indices[i] = static_cast<std::uint32_t>(i);
    }
    // The mirror turns every triangle's winding round.
    for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) std::swap(mesh->indices[i + 1], mesh->indices[i + 2]);

    // Has to follow the winding swap, because the order of the corners decides which way the cross
    // product points. Its length is twice the triangle's area and is left unnormalized, so larger
    // triangles weigh more at a shared vertex: legs of 2 and 3 at a right angle add a vector of
    // length 6.
    if (!hasNormals) {
        for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            MeshVertex* v[3] = {&mesh->vertices[mesh->indices[i]], &mesh->vertices[mesh->indices[i + 1]],
                                &mesh->vertices[mesh->indices[i + 2]]};
            const Vec3 normal = glm::cross(v[1]->position - v[0]->position, v[2]->position - v[0]->position);
            for (MeshVertex* x : v) x->normal += normal;
        }
        for (MeshVertex& v : mesh->vertices) v.normal = Math::Normalized(v.normal);
    }
    // Runs once positions, uvs, normals and the swapped indices are all final.
    if (!hasTangents) mesh->ComputeTangents();
    mesh->ComputeBounds();
    return mesh;
}

}  // namespace engine::ModelRead
