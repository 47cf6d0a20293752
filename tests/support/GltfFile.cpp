/*
 * Builds small glTF 2.0 models in memory and writes them out in three forms: JSON with the bytes
 * embedded, JSON beside a binary file, or a single GLB. The document in `json` and the raw bytes
 * in `bin` grow together: meshes, skins and animations pass their arrays to AddAccessor, and the
 * index it returns is what the rest of the document refers to. Those indices are positions in
 * arrays, so entries are only ever appended. The writers are const and work on copies, which lets
 * one model be written in several forms. Two ready models, a room and a skinned arm, are put
 * together from the same calls.
 */
#include "support/GltfFile.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace testing_support {

namespace {

using engine::Json;

// Takes three bytes at a time as 24 bits and writes them as four characters of six bits. Missing
// bytes at the end count as zero and their characters become '=': the single byte 1 gives the
// indices 0 and 16, so "AQ==".
std::string Base64(const std::vector<unsigned char>& b) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < b.size(); i += 3) {
        const unsigned v = (b[i] << 16) | ((i + 1 < b.size() ? b[i + 1] : 0) << 8) | (i + 2 < b.size() ? b[i + 2] : 0);
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < b.size() ? abc[(v >> 6) & 63] : '=';
        out += i + 2 < b.size() ? abc[v & 63] : '=';
    }
    return out;
}

void Write(const std::string& path, const std::string& bytes) {
    // Binary mode keeps newline bytes in the data from being translated on Windows.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A box of the given size centred on the origin: 24 vertices, normals, 36 indices,
// counter-clockwise from outside in glTF's right-handed frame.
void Box(float sx, float sy, float sz, std::vector<float>& p, std::vector<float>& n, std::vector<std::uint16_t>& idx) {
    const float h[3] = {sx / 2, sy / 2, sz / 2};
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            // Taking the next two axes in cyclic order makes u x v point along +axis; for axis 1
            // they are z and x, and z x x is y. The winding below depends on it.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // Counted from what `p` already holds, so boxes can be added to a filled array, as
            // long as the vertices still fit 16-bit indices. Faces do not share corners, since
            // each needs its own normal.
            const auto base = static_cast<std::uint16_t>(p.size() / 3);
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (auto& c : corners) {
                float q[3];
                q[axis] = sign * h[axis];
                q[u] = c[0] * h[u];
                q[v] = c[1] * h[v];
                p.insert(p.end(), q, q + 3);
                float nn[3] = {0, 0, 0};
                nn[axis] = static_cast<float>(sign);
                n.insert(n.end(), nn, nn + 3);
            }
            // u x v points along +axis, so the corners run counter-clockwise seen from +axis.
            if (sign > 0) idx.insert(idx.end(), {base, std::uint16_t(base + 1), std::uint16_t(base + 2), base,
                                                 std::uint16_t(base + 2), std::uint16_t(base + 3)});
            else idx.insert(idx.end(), {base, std::uint16_t(base + 2), std::uint16_t(base + 1), base,
                                        std::uint16_t(base + 3), std::uint16_t(base + 2)});
        }
}

}  // namespace

GltfFile::GltfFile() {
    // One scene with an empty node list, which AddNode fills with the roots, and one buffer, whose
    // length AddAccessor keeps up to date.
    json = {{"asset", {{"version", "2.0"}, {"generator", "Wrong House tests"}}},
            {"scene", 0},
            {"scenes", Json::array({Json{{"nodes", Json::array()}}})},
            {"nodes", Json::array()},
            {"meshes", Json::array()},
            {"accessors", Json::array()},
            {"bufferViews", Json::array()},
            {"buffers", Json::array({Json{{"byteLength", 0}}})}};
}

int GltfFile::AddAccessor(const void* data, std::size_t bytes, int componentType, std::size_t count, const char* type) {
    while (bin.size() % 4) bin.push_back(0);
    // Taken after the padding, so every accessor starts on a multiple of four, as float data
    // needs: after 6 bytes of indices, two zeros go in before the next array.
    const std::size_t offset = bin.size();
    bin.resize(offset + bytes);
    std::memcpy(bin.data() + offset, data, bytes);
    json["buffers"][0]["byteLength"] = bin.size();
    json["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
    Json a = {{"bufferView", json["bufferViews"].size() - 1}, {"componentType", componentType}, {"count", count}, {"type", type}};
    json["accessors"].push_back(a);
    return static_cast<int>(json["accessors"].size() - 1);
}

// Positions and normals are flat x, y, z lists. Empty normals leave the attribute out; otherwise
// there must be as many as positions, because both accessors use the same count. A negative
// material leaves the mesh without one.
int GltfFile::AddMesh(const std::string& name, const std::vector<float>& positions, const std::vector<float>& normals,
                      const std::vector<std::uint16_t>& indices, int material) {
    const std::size_t n = positions.size() / 3;
    const int pos = AddAccessor(positions.data(), positions.size() * 4, 5126, n, "VEC3");
    // Bounds are required on positions; readers other than ours check them.
    std::vector<float> lo(3, 1e30f), hi(3, -1e30f);
    // The bounds start inside out, so the first vertex sets both. A 4 x 0.2 x 4 slab ends with -2,
    // -0.1, -2 and 2, 0.1, 2.
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], positions[i * 3 + c]);
            hi[c] = std::max(hi[c], positions[i * 3 + c]);
        }
    json["accessors"][pos]["min"] = lo;
    json["accessors"][pos]["max"] = hi;
    Json prim = {{"attributes", {{"POSITION", pos}}}};
    if (!normals.empty()) prim["attributes"]["NORMAL"] = AddAccessor(normals.data(), normals.size() * 4, 5126, n, "VEC3");
    prim["indices"] = AddAccessor(indices.data(), indices.size() * 2, 5123, indices.size(), "SCALAR");
    if (material >= 0) prim["material"] = material;
    json["meshes"].push_back({{"name", name}, {"primitives", Json::array({prim})}});
    return static_cast<int>(json["meshes"].size() - 1);
}

// A negative parent makes the node a root of the scene. Any other must be the index of a node
// already added, so parents go in before their children.
int GltfFile::AddNode(Json node, int parent) {
    json["nodes"].push_back(std::move(node));
    const int index = static_cast<int>(json["nodes"].size() - 1);
    if (parent < 0) json["scenes"][0]["nodes"].push_back(index);
    else json["nodes"][parent]["children"].push_back(index);
    return index;
}

Json GltfFile::Embedded() const {
    // The uri goes into a copy, so `json` stays without one, as WriteGlb needs for a buffer
    // carried inside the file.
    Json j = json;
    j["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(bin);
    return j;
}

void GltfFile::WriteGltf(const std::string& path) const { Write(path, Embedded().dump()); }

void GltfFile::WriteGltfWithBin(const std::string& path, const std::string& binName) const {
    Json j = json;
    j["buffers"][0]["uri"] = binName;
    Write(path, j.dump());
    // Keeps the slash: "out/room.gltf" gives "out/". With no slash, npos + 1 wraps to 0 and the
    // folder is empty, so both files go to the working directory.
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    Write(folder + binName, std::string(bin.begin(), bin.end()));
}

void GltfFile::WriteGlb(const std::string& path) const {
    // Both chunks must be a multiple of four long: the text is filled up with spaces, which JSON
    // ignores, and the data with zeros. The lengths below are taken after that.
    std::string text = json.dump();
    while (text.size() % 4) text += ' ';
    std::vector<unsigned char> data = bin;
    while (data.size() % 4) data.push_back(0);
    // Copies the number in the host's byte order, which matches GLB's little-endian fields on a
    // little-endian machine.
    auto u32 = [](std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    std::string out = "glTF";
    u32(out, 2);
    // The whole file: a 12-byte header, then 8 bytes ahead of each chunk. Text of 400 and data of
    // 100 give 528.
    u32(out, static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + data.size()));
    u32(out, static_cast<std::uint32_t>(text.size()));
    u32(out, 0x4E4F534Au);
    out += text;
    u32(out, static_cast<std::uint32_t>(data.size()));
    u32(out, 0x004E4942u);
    out.append(data.begin(), data.end());
    Write(path, out);
}

GltfFile RoomModel() {
    GltfFile f;
    std::vector<float> p, n;
    std::vector<std::uint16_t> idx;
    Box(4, 0.2f, 4, p, n, idx);
    f.json["materials"] = Json::array({Json{{"name", "Red"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}, {"roughnessFactor", 0.25}}}}});
    // Floor and Door both use this one mesh, and with it the red material at index 0.
    const int box = f.AddMesh("Slab", p, n, idx, 0);
    f.json["extensionsUsed"] = {"KHR_lights_punctual"};
    f.json["extensions"] = {{"KHR_lights_punctual",
                             {{"lights", Json::array({Json{{"type", "spot"}, {"color", {1, 1, 1}}, {"intensity", 3}, {"range", 6},
                                                          {"spot", {{"innerConeAngle", 0.2}, {"outerConeAngle", 0.5}}}}})}}}};
    f.json["cameras"] = Json::array({Json{{"type", "perspective"}, {"perspective", {{"yfov", 1.0}, {"znear", 0.05}, {"zfar", 50}}}}});
    const int room = f.AddNode({{"name", "Room"}});
    // Moved by 1, 0, 2, the slab covers x -1 to 3 and z 0 to 4, with its top at y 0.1.
    f.AddNode({{"name", "Floor"}, {"mesh", box}, {"translation", {1, 0, 2}},
               {"extras", {{"navStatic", true}, {"collider", "box"}, {"tag", "Floor"}, {"layer", "Water"}}}},
              room);
    f.AddNode({{"name", "Lamp"}, {"translation", {0, 2, 0}}, {"extensions", {{"KHR_lights_punctual", {{"light", 0}}}}}}, room);
    f.AddNode({{"name", "Door"}, {"mesh", box}, {"extras", {{"collider", "mesh"}, {"trigger", 1}, {"active", false}}}}, room);
    // Given no parent, so the scene has two roots, Room and Eye.
    f.AddNode({{"name", "Eye"}, {"camera", 0}, {"translation", {0, 1.5, 0}}});
    return f;
}

GltfFile ArmModel() {
    GltfFile f;
    // A strip from y 0 to 2: the lower pair follows Shoulder, the upper pair Elbow.
    const std::vector<float> p = {-0.1f, 0, 0, 0.1f, 0, 0, -0.1f, 2, 0, 0.1f, 2, 0};
    const std::vector<float> n = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const std::vector<std::uint16_t> idx = {0, 1, 3, 0, 3, 2};
    const int mesh = f.AddMesh("Strip", p, n, idx);
    // Four entries per vertex, counted in the skin's own joint list and not in nodes: 0 is
    // Shoulder, 1 is Elbow. The weights put each vertex wholly on its first entry.
    const std::uint8_t joints[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const float weights[] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const int j = f.AddAccessor(joints, sizeof joints, 5121, 4, "VEC4");
    const int w = f.AddAccessor(weights, sizeof weights, 5126, 4, "VEC4");
    f.json["meshes"][mesh]["primitives"][0]["attributes"]["JOINTS_0"] = j;
    f.json["meshes"][mesh]["primitives"][0]["attributes"]["WEIGHTS_0"] = w;
    // Inverse bind matrices (column-major): Shoulder at the origin, Elbow at y 1.
    const float ibm[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    const int inverse = f.AddAccessor(ibm, sizeof ibm, 5126, 2, "MAT4");
    const int arm = f.AddNode({{"name", "Arm"}});
    const int shoulder = f.AddNode({{"name", "Shoulder"}}, arm);
    const int elbow = f.AddNode({{"name", "Elbow"}, {"translation", {0, 1, 0}}}, shoulder);
    f.AddNode({{"name", "Skin"}, {"mesh", mesh}, {"skin", 0}}, arm);
    // This order ties three things together: the vertex joint numbers, the inverse bind matrices
    // and these nodes.
    f.json["skins"] = Json::array({Json{{"joints", {shoulder, elbow}}, {"inverseBindMatrices", inverse}}});
    const float times[] = {0, 1};
    // A quaternion holds half the angle, so 45 degrees here makes a quarter turn. At 1 s the upper
    // pair, one above Elbow, has swung from y 2 to x -1, at y 0.9 and 1.1.
    const float s = std::sin(0.25f * 3.14159265f), c = std::cos(0.25f * 3.14159265f);
    const float bend[] = {0, 0, 0, 1, 0, 0, s, c};  // 0 and 90 degrees about Z
    // Moves Shoulder from y 0 to 2; Elbow is its child, so the whole strip rises with it.
    const float lift[] = {0, 0, 0, 0, 2, 0};
    const int t = f.AddAccessor(times, sizeof times, 5126, 2, "SCALAR");
    // glTF requires bounds on the times of an animation; both clips share this accessor.
    f.json["accessors"][t]["min"] = {0};
    f.json["accessors"][t]["max"] = {1};
    const int b = f.AddAccessor(bend, sizeof bend, 5126, 2, "VEC4");
    const int l = f.AddAccessor(lift, sizeof lift, 5126, 2, "VEC3");
    f.json["animations"] = Json::array(
        {Json{{"name", "Bend"},
              {"samplers", Json::array({Json{{"input", t}, {"output", b}}})},
              {"channels", Json::array({Json{{"sampler", 0}, {"target", {{"node", elbow}, {"path", "rotation"}}}}})}},
         Json{{"name", "Lift"},
              {"samplers", Json::array({Json{{"input", t}, {"output", l}}})},
              {"channels", Json::array({Json{{"sampler", 0}, {"target", {{"node", shoulder}, {"path", "translation"}}}}})}}});
    return f;
}

}  // namespace testing_support
