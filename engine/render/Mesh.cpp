/*
 * Builds the primitive meshes and turns OBJ text into the same kind of vertex and index lists.
 * Primitives are put together from quads, lathed profiles, discs and a grid; the Add helpers
 * append to the mesh they get and offset their indices by the vertices already in it, so parts can
 * share one mesh. ParseObj works line by line, cutting text with Words and Split and checking
 * numbers and indices as it goes. Model feeds it a file and keeps the result by path, while
 * Primitive keeps its meshes in a static array. Bounds come last, once the vertices are final.
 */
#include "engine/render/Mesh.h"

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

namespace engine {

// Must run again after the vertices change, as nothing else updates the bounds. An empty mesh gets
// a zero box at the origin.
void Mesh::ComputeBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = Vec3(0);
        return;
    }
    // Starts from a real vertex, not from zero: a mesh spanning x 2 to 3 would otherwise get a
    // minimum of 0.
    boundsMin = boundsMax = vertices.front().position;
    for (const auto& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

namespace {

constexpr float Pi = 3.14159265358979f;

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
    // Needs at least two profile points, since the v coordinate divides by rings - 1, and one
    // normal for each point.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    const int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r) {
        // Runs to s == segments inclusive: the last column repeats the first position with u = 1
        // instead of 0, so the texture does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * Pi * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(a), sn = std::sin(a);
            const Vec3 p{profile[r].x * c, profile[r].y, profile[r].x * sn};
            const Vec3 n = Math::Normalized({normals[r].x * c, normals[r].y, normals[r].x * sn});
            m.vertices.push_back({p, n, {static_cast<float>(s) / segments, static_cast<float>(r) / (rings - 1)}});
        }
    }
    // Vertices per ring, seam included. With 24 segments it is 25, so vertex 3 of ring 2 is base +
    // 53, and c lies right above a.
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = base + r * stride + s, b = a + 1, c = a + stride, d = c + 1;
            // Angle grows from +X towards +Z; seen from outside that runs clockwise, so the
            // upper ring comes second.
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    }
}

// A fan around a centre vertex. The rim has its own vertices, apart from those of a lathe it
// closes, because its normal points along Y and not outwards.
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
        // From +X towards +Z the order centre, a, b faces down, so the upward disc swaps a and b.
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
    // Lower half first, phi from -90 to 0 degrees, then the upper from 0 to 90. The equator is
    // thus in the profile twice: in a capsule the band between the two rings is the straight side,
    // in a sphere they coincide and the band has no area.
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i <= ringsPerHalf; ++i) {
            const float t = static_cast<float>(i) / ringsPerHalf;  // 0..1 within the half
            const float phi = half == 0 ? -Pi / 2 + t * Pi / 2 : t * Pi / 2;
            // With radius 0.5 and cylinderHalf 0.5 the lowest point is -0.5 - 0.5 = -1 and the
            // highest 1, a capsule 2 high.
            const float offset = half == 0 ? -cylinderHalf : cylinderHalf;
            profile.push_back({radius * std::cos(phi), radius * std::sin(phi) + offset});
            normals.push_back({std::cos(phi), std::sin(phi)});
        }
    }
    Mesh m;
    AddLathe(m, profile, normals, segments);
    return m;
}

Mesh MakeCylinder() {
    Mesh m;
    // Both normals point straight out, and the caps bring their own vertices, so the rim shades as
    // a hard edge.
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
            // Row z starts at z * 11. The first cell has a = 0, b = 1, c = 11, d = 12, giving
            // triangles 0, 11, 12 and 0, 12, 1, both facing up.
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

// The whole word must be a number: "1.5x" is refused because parsing stops before its end, and an
// empty word fails too.
bool ParseFloat(std::string_view s, float& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Turns an OBJ index into a zero-based one. An empty string succeeds with -1, meaning not given,
// so a caller that needs the index must check for that itself.
bool ParseIndex(std::string_view s, std::size_t count, int& out) {
    if (s.empty()) {
        out = -1;
        return true;
    }
    int i = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), i);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || i == 0) return false;
    // OBJ counts from 1, and negative numbers count back from the latest entry. With 8 entries, 1
    // gives 0, -1 gives 7, and 9 or -9 is refused. The count covers entries read so far, so a face
    // cannot refer to later lines.
    const long long resolved = i > 0 ? i - 1 : static_cast<long long>(count) + i;
    if (resolved < 0 || resolved >= static_cast<long long>(count)) return false;
    out = static_cast<int>(resolved);
    return true;
}

// Keeps empty pieces, so that "3//5" gives "3", "" and "5" and the normal stays in third place.
// The pieces are views into the line and must not outlive it.
std::vector<std::string_view> Split(std::string_view line, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= line.size()) {
        const auto end = line.find(sep, start);
        out.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

// Runs of blanks give no empty words. A carriage return counts as a blank, so files with Windows
// line ends parse alike. The words are views into the line.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

namespace Meshes {

std::shared_ptr<const Mesh> Primitive(PrimitiveType type) {
    // The order must match PrimitiveType, whose value is the index into this array.
    static const std::array<std::shared_ptr<const Mesh>, 6> meshes = [] {
        auto finish = [](Mesh m) {
            m.ComputeBounds();
            return std::make_shared<const Mesh>(std::move(m));
        };
        return std::array<std::shared_ptr<const Mesh>, 6>{
            finish(MakeCube()),           finish(MakeSphere(0.5f, 0, 24, 8)), finish(MakeSphere(0.5f, 0.5f, 24, 6)),
            finish(MakeCylinder()),       finish(MakePlane()),                finish(MakeQuad())};
    }();
    return meshes[static_cast<std::size_t>(type)];
}

std::shared_ptr<Mesh> ParseObj(const std::string& text, std::string* error) {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    auto mesh = std::make_shared<Mesh>();
    // OBJ indexes position, uv and normal separately, a mesh vertex has one index for all three.
    // Corners with the same triple share a vertex; the same position with another uv or normal
    // becomes a new one.
    std::map<std::array<int, 3>, std::uint32_t> seen;
    bool missingNormals = false;
    std::istringstream in(text);
    std::string lineText;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return nullptr;
    };
    while (std::getline(in, lineText)) {
        ++lineNo;
        const auto hash = lineText.find('#');
        // Without a '#' the position is npos and substr takes the whole line. The words point into
        // lineText, so they hold until the next getline.
        auto words = Words(std::string_view(lineText).substr(0, hash));
        if (words.empty()) continue;
        const auto& kind = words[0];
        if (kind == "v" || kind == "vn") {
            if (words.size() < 4) return fail("expected three numbers");
            Vec3 p;
            for (int i = 0; i < 3; ++i)
                if (!ParseFloat(words[i + 1], p[i])) return fail("not a number");
            (kind == "v" ? positions : normals).push_back(p);
        } else if (kind == "vt") {
            if (words.size() < 3) return fail("expected two numbers");
            Vec2 t;
            for (int i = 0; i < 2; ++i)
                if (!ParseFloat(words[i + 1], t[i])) return fail("not a number");
            uvs.push_back(t);
        } else if (kind == "f") {
            if (words.size() < 4) return fail("a face needs three corners");
            std::vector<std::uint32_t> corners;
            for (std::size_t w = 1; w < words.size(); ++w) {
                auto parts = Split(words[w], '/');
                std::array<int, 3> key{-1, -1, -1};
                // ParseIndex accepts an empty string, so the test for key[0] < 0 is what refuses a
                // corner such as "/2/3", which has no position.
                if (parts.empty() || parts.size() > 3 || !ParseIndex(parts[0], positions.size(), key[0]) ||
                    key[0] < 0)
                    return fail("bad vertex index");
                if (parts.size() > 1 && !ParseIndex(parts[1], uvs.size(), key[1])) return fail("bad uv index");
                if (parts.size() > 2 && !ParseIndex(parts[2], normals.size(), key[2])) return fail("bad normal index");
                // One corner without a normal is enough to have the normals of the whole mesh
                // computed again below, including those the file gave.
                if (key[2] < 0) missingNormals = true;
                auto [it, fresh] = seen.try_emplace(key, static_cast<std::uint32_t>(mesh->vertices.size()));
                if (fresh)
                    mesh->vertices.push_back({positions[key[0]], key[2] >= 0 ? normals[key[2]] : Vec3(0),
                                              key[1] >= 0 ? uvs[key[1]] : Vec2(0)});
                corners.push_back(it->second);
            }
            // Fans from the first corner: five corners give 0-1-2, 0-2-3 and 0-3-4. This fits
            // convex polygons.
            for (std::size_t i = 1; i + 1 < corners.size(); ++i)
                mesh->indices.insert(mesh->indices.end(), {corners[0], corners[i], corners[i + 1]});
        }
        // Groups, objects, materials and smoothing flags carry nothing we draw.
    }
    if (mesh->indices.empty()) return fail("no faces");
    if (missingNormals) {
        for (auto& v : mesh->vertices) v.normal = Vec3(0);
        for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
            auto& a = mesh->vertices[mesh->indices[i]];
            auto& b = mesh->vertices[mesh->indices[i + 1]];
            auto& c = mesh->vertices[mesh->indices[i + 2]];
            // Left unnormalised on purpose of weighting: its length is twice the triangle's area,
            // so large faces count for more in the sum. Vertices split by uv gather separate sums,
            // which can leave a crease there.
            const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            a.normal += n;
            b.normal += n;
            c.normal += n;
        }
        for (auto& v : mesh->vertices) v.normal = Math::Normalized(v.normal);
    }
    mesh->ComputeBounds();
    return mesh;
}

std::shared_ptr<const Mesh> Model(const std::string& assetPath) {
    static std::map<std::string, std::shared_ptr<const Mesh>> cache;
    if (auto it = cache.find(assetPath); it != cache.end()) return it->second;
    std::string error;
    std::shared_ptr<const Mesh> mesh;
    if (auto text = Files::ReadAll(Assets::Path(assetPath), &error)) {
        mesh = ParseObj(*text, &error);
        if (!mesh) Log::Error("Model {}: {}", assetPath, error);
    } else {
        Log::Error("Model {} cannot be read: {}", assetPath, error);
    }
    // A failure is stored as well, as nullptr, so a bad path is neither read nor logged again. A
    // file changed on disk is not picked up while the process runs.
    cache[assetPath] = mesh;
    return mesh;
}

}  // namespace Meshes

}  // namespace engine
