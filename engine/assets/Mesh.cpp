/*
 * Builds the six primitive meshes once and works out bounds and tangents for meshes in general.
 * The Make functions assemble quads, lathes and discs in one vertex and index list; the Add
 * helpers offset their indices by the vertex count found on entry, so pieces can be appended in
 * any order. Primitive then runs ComputeBounds and ComputeTangents over each result and shares it
 * as const data. Tangents need positions, normals, UVs and indices in place first, bounds only
 * positions.
 */
#include "engine/assets/Mesh.h"

#include <array>
#include <cmath>

namespace engine {

void Mesh::ComputeBounds() {
    // Without vertices the box becomes a point at the origin, so nothing stale stays from earlier
    // contents.
    if (vertices.empty()) {
        boundsMin = boundsMax = Vec3(0);
        return;
    }
    // Starting from a real vertex keeps the origin out of the box when the mesh lies wholly to one
    // side of it.
    boundsMin = boundsMax = vertices.front().position;
    for (const auto& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

void Mesh::ComputeTangents() {
    std::vector<Vec3> tan(vertices.size(), Vec3(0)), bitan(vertices.size(), Vec3(0));
    // Up to two leftover indices at the end are ignored. The indices must lie within vertices.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t k[3] = {indices[i], indices[i + 1], indices[i + 2]};
        const MeshVertex &a = vertices[k[0]], &b = vertices[k[1]], &c = vertices[k[2]];
        const Vec3 e1 = b.position - a.position, e2 = c.position - a.position;
        const Vec2 d1 = b.uv - a.uv, d2 = c.uv - a.uv;
        // Twice the signed area of the triangle in UV space. For AddQuad's first triangle in u, v
        // order, d1 = (1,0) and d2 = (1,1), so det = 1, t = u and bt = v.
        const float det = d1.x * d2.y - d2.x * d1.y;
        // UVs that collapse to a line or a point give no direction, and dividing by det would blow
        // up; such a triangle adds nothing to its corners.
        if (std::abs(det) < 1e-12f) continue;
        const float r = 1.0f / det;
        const Vec3 t = (e1 * d2.y - e2 * d1.y) * r, bt = (e2 * d1.x - e1 * d2.x) * r;
        for (std::uint32_t v : k) {
            tan[v] += t;
            bitan[v] += bt;
        }
    }
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        const Vec3 n = vertices[v].normal;
        // Takes out the part along the normal, so that the tangent stays square to a unit normal
        // after the summing.
        Vec3 t = tan[v] - n * glm::dot(n, tan[v]);
        // The helper axis is Y unless the normal nearly lies along it, where the cross product
        // would shrink towards zero; X is used then.
        if (glm::dot(t, t) < 1e-20f) {
            // No usable UVs here: any direction across the normal will do.
            t = glm::cross(n, std::abs(n.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
        }
        t = Math::Normalized(t);
        // Mirrored UVs turn the summed bitangent against cross(n, t), and w keeps that as -1. A
        // dot product of exactly zero counts as +1.
        const float w = glm::dot(glm::cross(n, t), bitan[v]) < 0 ? -1.f : 1.f;
        vertices[v].tangent = Vec4(t, w);
    }
}

namespace {

constexpr float Pi = 3.14159265358979f;

// origin is a corner, and u and v are whole edges. The four vertices belong to this quad alone, so
// its normal stays flat up to the edges. For the cube's +X face cross(u, v) is -X, so the second
// winding is taken.
void AddQuad(Mesh& m, Vec3 origin, Vec3 u, Vec3 v, Vec3 normal) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({origin, normal, {0, 0}});
    m.vertices.push_back({origin + u, normal, {1, 0}});
    m.vertices.push_back({origin + u + v, normal, {1, 1}});
    m.vertices.push_back({origin + v, normal, {0, 1}});
    // Counter-clockwise from outside whichever way round u and v were given.
    if (glm::dot(glm::cross(u, v), normal) >= 0)
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
        m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

Mesh MakeCube() {
    Mesh m;
    const float h = 0.5f;
    AddQuad(m, {h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});    // +X
    AddQuad(m, {-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});  // -X
    AddQuad(m, {-h, h, -h}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});    // +Y
    AddQuad(m, {-h, -h, h}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0});  // -Y
    AddQuad(m, {h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});    // +Z
    AddQuad(m, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});  // -Z
    return m;
}

// A surface of revolution around Y: profile points (radius, height) from bottom to top.
void AddLathe(Mesh& m, const std::vector<Vec2>& profile, const std::vector<Vec2>& normals, int segments) {
    // profile and normals must have equal lengths and at least two entries, since the v coordinate
    // divides by rings - 1.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    const int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r) {
        // One column more than there are segments: the last repeats the first position with u = 1,
        // or the final strip would run the texture backwards from near 1 to 0.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * Pi * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(a), sn = std::sin(a);
            const Vec3 p{profile[r].x * c, profile[r].y, profile[r].x * sn};
            const Vec3 n = Math::Normalized({normals[r].x * c, normals[r].y, normals[r].x * sn});
            m.vertices.push_back({p, n, {static_cast<float>(s) / segments, static_cast<float>(r) / (rings - 1)}});
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // With 24 segments the stride is 25, so the first cell has a = 0, b = 1, c = 25, d =
            // 26 and yields triangles 0,25,1 and 1,25,26.
            const std::uint32_t a = base + r * stride + s, b = a + 1, c = a + stride, d = c + 1;
            // Angle grows from +X towards +Z; seen from outside that runs clockwise, so the
            // upper ring comes second.
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    }
}

// A fan around a centre vertex. It has its own rim vertices because their normals point along Y,
// unlike those of a wall that meets it.
void AddDisc(Mesh& m, float y, float radius, bool up, int segments) {
    const auto centre = static_cast<std::uint32_t>(m.vertices.size());
    const Vec3 n{0, up ? 1.f : -1.f, 0};
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * Pi * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, n,
                              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
    }
    for (int s = 0; s < segments; ++s) {
        // Seen from above the angle runs clockwise, so a disc facing up takes b before a.
        const std::uint32_t a = centre + 1 + s, b = a + 1;
        if (up)
            m.indices.insert(m.indices.end(), {centre, b, a});
        else
            m.indices.insert(m.indices.end(), {centre, a, b});
    }
}

Mesh MakeSphere(float radius, float cylinderHalf, int segments, int ringsPerHalf) {
    // A sphere, or a capsule when the two halves are pulled apart by cylinderHalf.
    std::vector<Vec2> profile, normals;
    // Both halves emit the equator ring. In a capsule the band between the two is the straight
    // wall; in a sphere they coincide and the band has no area. Radius 0.5 with cylinderHalf 0.5
    // spans heights -1 to 1.
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i <= ringsPerHalf; ++i) {
            const float t = static_cast<float>(i) / ringsPerHalf;  // 0..1 within the half
            const float phi = half == 0 ? -Pi / 2 + t * Pi / 2 : t * Pi / 2;
            const float offset = half == 0 ? -cylinderHalf : cylinderHalf;
            profile.push_back({radius * std::cos(phi), radius * std::sin(phi) + offset});
            // The normal leaves out the offset, so the caps stay round and the wall's normals are
            // level.
            normals.push_back({std::cos(phi), std::sin(phi)});
        }
    }
    Mesh m;
    AddLathe(m, profile, normals, segments);
    return m;
}

Mesh MakeCylinder() {
    Mesh m;
    AddLathe(m, {{0.5f, -1}, {0.5f, 1}}, {{1, 0}, {1, 0}}, 24);
    AddDisc(m, 1, 0.5f, true, 24);
    AddDisc(m, -1, 0.5f, false, 24);
    return m;
}

Mesh MakePlane() {
    Mesh m;
    const int n = 10;  // subdivided so that point lights shade it smoothly per vertex if ever needed
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            m.vertices.push_back({{-5.f + x, 0, -5.f + z}, {0, 1, 0}, {x / 10.f, z / 10.f}});
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // The first cell has a = 0, b = 1, c = 11, d = 12; triangles 0,11,12 and 0,12,1 both
            // face up.
            const std::uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, d, a, d, b});
        }
    return m;
}

Mesh MakeQuad() {
    Mesh m;
    // Faces -Z, so a camera looking along +Z sees its front.
    AddQuad(m, {0.5f, -0.5f, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    return m;
}

}  // namespace

namespace Meshes {

std::shared_ptr<const Mesh> Primitive(PrimitiveType type) {
    // A function-local static is initialised once even when several threads call at the same time.
    static const std::array<std::shared_ptr<const Mesh>, 6> meshes = [] {
        auto finish = [](Mesh m) {
            m.ComputeBounds();
            m.ComputeTangents();
            return std::make_shared<const Mesh>(std::move(m));
        };
        // The order must match PrimitiveType, whose value is the index into this array.
        return std::array<std::shared_ptr<const Mesh>, 6>{
            finish(MakeCube()),           finish(MakeSphere(0.5f, 0, 24, 8)), finish(MakeSphere(0.5f, 0.5f, 24, 6)),
            finish(MakeCylinder()),       finish(MakePlane()),                finish(MakeQuad())};
    }();
    return meshes[static_cast<std::size_t>(type)];
}

}  // namespace Meshes

}  // namespace engine
