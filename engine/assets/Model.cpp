/*
 * Turns a glTF or GLB file into a Model in the game's frame, or into a message saying why it is
 * refused. Load maps a plain name to a path and caches the outcome, good or bad; Read checks the
 * JSON, lets tinygltf parse the file and passes the result to Convert. The helpers count on Refuse
 * not returning, and Read catches Refused and answers null. Order matters in Convert: buffer views
 * and the node graph are checked before they are relied on, the turned flags are complete before
 * rotations are corrected, and animations are read last from the finished nodes.
 */
#include "engine/assets/Model.h"

#include "engine/assets/Image.h"
#include "engine/assets/ModelHints.h"
#include "engine/assets/ModelJsonCheck.h"
#include "engine/assets/ModelRead.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"


#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <map>
#include <mutex>

namespace engine {

namespace {

using namespace ModelRead;

// Extensions whose absence would change what the file means, and that we read.
const char* const kReadExtensions[] = {"KHR_lights_punctual", "KHR_materials_emissive_strength"};

// Larger images are refused before decoding: a PNG header may claim any size.
constexpr long long MaxImagePixels = 8192LL * 8192LL;
// Deeper hierarchies are refused: every walk over a hierarchy (ours, the scene's) recurses.
constexpr std::size_t MaxDepth = 256;
// Joints a skinned mesh may use: the size of the renderer's joint-matrix array.
constexpr std::size_t MaxJoints = 48;

// Runs before accessors are read, so that later reads can take a view's buffer, extent and stride
// as given.
void CheckViews(const tg::Model& g) {
    for (std::size_t i = 0; i < g.bufferViews.size(); ++i) {
        const tg::BufferView& v = g.bufferViews[i];
        const std::string name = "buffer view " + std::to_string(i);
        if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= g.buffers.size())
            Refuse(name + " names buffer " + std::to_string(v.buffer) + ", which does not exist");
        const std::size_t size = g.buffers[static_cast<std::size_t>(v.buffer)].data.size();
        // The offset is tested first so that the subtraction cannot wrap, and offset plus length
        // is never formed, since that sum could. A buffer of 100 bytes with offset 96 and length 8
        // is refused because 8 > 4.
        if (v.byteOffset > size || v.byteLength > size - v.byteOffset) Refuse(name + " runs past the end of its buffer");
        // Zero means the elements are tightly packed; other strides must lie in glTF's range of 4
        // to 252.
        if (v.byteStride != 0 && (v.byteStride < 4 || v.byteStride > 252))
            Refuse(name + " has a stride of " + std::to_string(v.byteStride));
    }
}

// Only required extensions stop a file. One that is merely used but unknown to us is not looked at
// here.
void CheckExtensions(const tg::Model& g) {
    for (const std::string& e : g.extensionsRequired)
        if (std::none_of(std::begin(kReadExtensions), std::end(kReadExtensions), [&](const char* r) { return e == r; }))
            Refuse("it requires the extension " + e + ", which we do not read");
}

// Every node has at most one parent and the graph has no loops; returns each node's parent.
std::vector<int> CheckGraph(const tg::Model& g, const std::vector<int>& roots) {
    const std::size_t n = g.nodes.size();
    // -1 marks a node without a parent.
    std::vector<int> parent(n, -1);
    for (std::size_t i = 0; i < n; ++i)
        for (int c : g.nodes[i].children) {
            if (c < 0 || static_cast<std::size_t>(c) >= n)
                Refuse("node " + std::to_string(i) + " has child " + std::to_string(c) + ", which does not exist");
            if (static_cast<std::size_t>(c) == i) Refuse("node " + std::to_string(i) + " is its own child");
            // This also catches a node that lists the same child twice, since the first mention
            // has already set the parent.
            if (parent[static_cast<std::size_t>(c)] >= 0)
                Refuse("node " + std::to_string(c) + " is the child of both node " +
                       std::to_string(parent[static_cast<std::size_t>(c)]) + " and node " + std::to_string(i));
            parent[static_cast<std::size_t>(c)] = static_cast<int>(i);
        }
    // Roots must be distinct and parentless, or the walk in Convert would reach a node twice and
    // name it twice.
    std::vector<char> listed(n, 0);
    for (int r : roots) {
        if (r < 0 || static_cast<std::size_t>(r) >= n) Refuse("the scene names node " + std::to_string(r) + ", which does not exist");
        if (listed[static_cast<std::size_t>(r)]++) Refuse("the scene lists node " + std::to_string(r) + " twice");
        if (parent[static_cast<std::size_t>(r)] >= 0)
            Refuse("the scene's node " + std::to_string(r) + " is also a child of node " +
                   std::to_string(parent[static_cast<std::size_t>(r)]));
    }
    // With one parent each, a loop is a chain of parents that never ends at a root.
    std::vector<char> state(n, 0);  // 0 not seen, 1 on the current walk, 2 ends at a root
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<std::size_t> walk;
        std::size_t at = i;
        bool ended = false;
        // The walk climbs until it reaches a root, a node already known to end at one (2), or a
        // node of this same walk (1). Nodes are marked on the way, so each is climbed through once
        // however many chains share it.
        while (state[at] == 0) {
            state[at] = 1;
            walk.push_back(at);
            if (parent[at] < 0) {
                ended = true;
                break;
            }
            at = static_cast<std::size_t>(parent[at]);
        }
        // A root just reached is in state 1 too, hence the ended flag. If node 0 has parent 1, 1
        // has parent 2 and 2 has parent 1, the walk marks 0, 1, 2 and comes back to 1: a loop.
        if (!ended && state[at] == 1) Refuse("the nodes form a loop through node " + std::to_string(at));
        for (std::size_t w : walk) state[w] = 2;
    }
    return parent;
}

// Resolves a texture number to an image number. A negative texture means the material has none and
// gives -1; a texture that is present but has no valid image is refused.
int TextureImage(const tg::Model& g, int texture, const std::string& what) {
    if (texture < 0) return -1;
    if (static_cast<std::size_t>(texture) >= g.textures.size())
        Refuse(what + " names texture " + std::to_string(texture) + ", which does not exist");
    const int source = g.textures[static_cast<std::size_t>(texture)].source;
    if (source < 0 || static_cast<std::size_t>(source) >= g.images.size())
        Refuse("texture " + std::to_string(texture) + " names no image that exists");
    return source;
}

ModelMaterial ReadMaterial(const tg::Model& g, std::size_t index) {
    const tg::Material& m = g.materials[index];
    const std::string what = "material " + std::to_string(index);
    ModelMaterial out;
    out.name = m.name;
    const auto& f = m.pbrMetallicRoughness.baseColorFactor;
    // The length is tested before the four numbers are indexed.
    if (f.size() != 4) Refuse(what + " baseColorFactor needs four numbers");
    out.baseColor = Color{static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]), static_cast<float>(f[3])};
    out.baseColorImage = TextureImage(g, m.pbrMetallicRoughness.baseColorTexture.index, what);
    out.metallic = std::clamp(static_cast<float>(m.pbrMetallicRoughness.metallicFactor), 0.f, 1.f);
    out.roughness = std::clamp(static_cast<float>(m.pbrMetallicRoughness.roughnessFactor), 0.f, 1.f);
    out.metallicRoughnessImage = TextureImage(g, m.pbrMetallicRoughness.metallicRoughnessTexture.index, what);
    out.normalImage = TextureImage(g, m.normalTexture.index, what);
    out.normalScale = static_cast<float>(m.normalTexture.scale);
    if (m.emissiveFactor.size() != 3) Refuse(what + " emissiveFactor needs three numbers");
    // The strength multiplies the factor without an upper limit, so emission may exceed 1: factor
    // (1, 0.5, 0) with strength 4 gives (4, 2, 0).
    float strength = 1;
    if (auto it = m.extensions.find("KHR_materials_emissive_strength"); it != m.extensions.end() &&
                                                                        it->second.Has("emissiveStrength"))
        strength = static_cast<float>(it->second.Get("emissiveStrength").GetNumberAsDouble());
    out.emission = Vec3(static_cast<float>(m.emissiveFactor[0]), static_cast<float>(m.emissiveFactor[1]),
                        static_cast<float>(m.emissiveFactor[2])) *
                   strength;
    out.emissionImage = TextureImage(g, m.emissiveTexture.index, what);
    out.doubleSided = m.doubleSided;
    return out;
}

// The node's own transform in the game's frame (before any half turn).
void ReadTransform(const tg::Node& n, const std::string& what, Vec3& position, Quat& rotation, Vec3& scale) {
    // A matrix takes precedence over separate translation, rotation and scale. With none of them
    // present the caller's values stay untouched, so they must already hold the defaults.
    if (!n.matrix.empty()) {
        if (n.matrix.size() != 16) Refuse(what + " matrix needs 16 numbers");
        Mat4 m;
        // Both glTF and glm store matrices column by column, so the numbers copy over in order.
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
        // The change of frame comes before the split, so that position, rotation and scale all
        // come out in the game's frame.
        m = Matrix(m);
        Vec3 skew;
        Vec4 perspective;
        // A matrix that flattens an axis to nothing cannot be split and is refused. Skew and
        // perspective are dropped, as a node has nowhere to keep them.
        if (!glm::decompose(m, scale, rotation, position, skew, perspective)) Refuse(what + " matrix cannot be taken apart");
        rotation = glm::normalize(rotation);
        return;
    }
    if (!n.translation.empty()) {
        if (n.translation.size() != 3) Refuse(what + " translation needs three numbers");
        position = Point(Vec3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                              static_cast<float>(n.translation[2])));
    }
    if (!n.rotation.empty()) {
        if (n.rotation.size() != 4) Refuse(what + " rotation needs four numbers");
        const double len = std::sqrt(n.rotation[0] * n.rotation[0] + n.rotation[1] * n.rotation[1] +
                                     n.rotation[2] * n.rotation[2] + n.rotation[3] * n.rotation[3]);
        // Four numbers near zero give no orientation and could not be normalised.
        if (len < 1e-6) Refuse(what + " rotation is not a rotation");
        rotation = Rotation(n.rotation[0], n.rotation[1], n.rotation[2], n.rotation[3]);
    }
    if (!n.scale.empty()) {
        if (n.scale.size() != 3) Refuse(what + " scale needs three numbers");
        // Unlike translation and rotation, scale is copied with no change of frame.
        scale = Vec3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2]));
    }
}

// Gives -1 for a node without a light.
int NodeLight(const tg::Model& g, const tg::Node& n, const std::string& what) {
    auto it = n.extensions.find("KHR_lights_punctual");
    if (it == n.extensions.end() || !it->second.Has("light")) return -1;
    const tg::Value& v = it->second.Get("light");
    // A value that is not an integer becomes -1 and is refused below, so a malformed reference is
    // not mistaken for a missing one.
    const int light = v.IsInt() ? v.GetNumberAsInt() : -1;
    if (light < 0 || static_cast<std::size_t>(light) >= g.lights.size()) Refuse(what + " names a light that does not exist");
    return light;
}

ModelLight ReadLight(const tg::Light& l, std::size_t index) {
    const std::string what = "light " + std::to_string(index);
    ModelLight out;
    if (l.type == "directional") out.type = 0;
    else if (l.type == "point") out.type = 1;
    else if (l.type == "spot") out.type = 2;
    else Refuse(what + " is of the unknown type \"" + l.type + "\"");
    // Without a colour the light keeps the default from ModelLight.
    if (!l.color.empty()) {
        if (l.color.size() != 3) Refuse(what + " color needs three numbers");
        // glTF colours are linear, ours as picked by eye.
        out.color = Color{Math::LinearToGammaSpace(static_cast<float>(l.color[0])),
                          Math::LinearToGammaSpace(static_cast<float>(l.color[1])),
                          Math::LinearToGammaSpace(static_cast<float>(l.color[2])), 1};
    }
    out.intensity = std::max(static_cast<float>(l.intensity), 0.f);
    if (l.range > 0) out.range = static_cast<float>(l.range);  // 0: unlimited; ours keep the default reach
    if (out.type == 2) {
        // outer is clamped first because it is the upper limit for inner. glTF measures from the
        // axis to the edge of the cone and ours is the full opening, hence the doubling: an outer
        // angle of 30 degrees in radians becomes a spotAngle of 60.
        const float outer = std::clamp(static_cast<float>(l.spot.outerConeAngle), 0.f, 90 * Math::Deg2Rad);
        const float inner = std::clamp(static_cast<float>(l.spot.innerConeAngle), 0.f, outer);
        out.spotAngle = 2 * outer * Math::Rad2Deg;
        out.innerSpotAngle = 2 * inner * Math::Rad2Deg;
    }
    return out;
}

ModelCamera ReadCamera(const tg::Camera& c, std::size_t index, const std::string& file) {
    ModelCamera out;
    if (c.type == "perspective") {
        // Values that are zero or negative leave the defaults of ModelCamera in place. glTF gives
        // the angle in radians, so a quarter of pi becomes 45 degrees.
        if (c.perspective.yfov > 0) out.fieldOfView = static_cast<float>(c.perspective.yfov) * Math::Rad2Deg;
        if (c.perspective.znear > 0) out.nearClip = static_cast<float>(c.perspective.znear);
        // zfar may be absent, for a view without end; it then fails this test and the default far
        // plane stays.
        if (c.perspective.zfar > c.perspective.znear) out.farClip = static_cast<float>(c.perspective.zfar);
    } else {
        Log::Warning("{}: camera {} is {}; it is drawn as a perspective camera", file, index, c.type);
    }
    return out;
}

// Stores an image's bytes as they are (decoded when drawn), refusing what stb cannot read
// or what claims more pixels than we would ever draw.
bool KeepImage(tg::Image* image, const int index, std::string* err, std::string*, int, int, const unsigned char* bytes,
               int size, void*) {
    int w = 0, h = 0;
    // The sign is tested before the cast, which would turn a negative size into a huge one.
    if (size < 0 || !ImageSize(bytes, static_cast<std::size_t>(size), w, h)) {
        if (err) *err += "image " + std::to_string(index) + " is not an image we can read\n";
        return false;
    }
    // The product is taken in long long, since 65536 x 65536 would overflow an int. The limit
    // compares the area, so a long thin picture may be wider than 8192.
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > MaxImagePixels) {
        if (err) *err += "image " + std::to_string(index) + " claims " + std::to_string(w) + "x" + std::to_string(h) + " pixels\n";
        return false;
    }
    image->width = w;
    image->height = h;
    // Four components of 8 bits describe the pixels DecodeImage will yield, not the bytes stored
    // here.
    image->component = 4;
    image->bits = 8;
    image->as_is = true;
    // Copied, because the model decodes them long after the loader is done. Convert treats an
    // image without bytes as missing.
    image->image.assign(bytes, bytes + size);
    return true;
}

// The folder against which tinygltf resolves relative buffer and image names; a bare file name
// gives the current one.
std::string Folder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// tinygltf's message without trailing newlines, and without the text of any data URI it
// quotes (a whole buffer in base64 says nothing to a reader).
std::string Trimmed(std::string s) {
    // The search resumes just past the marker it found, so the loop moves on through the text. For
    // example "x;base64,AAAA is bad" becomes "x;base64,... is bad".
    for (std::size_t at = s.find(";base64,"); at != std::string::npos; at = s.find(";base64,", at + 1)) {
        const std::size_t start = at + 8;
        // When the data runs to the end of the message the search gives npos, which min brings
        // back to the length.
        const std::size_t end = std::min(s.find_first_of(" \n", start), s.size());
        s.replace(start, end - start, "...");
    }
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

std::shared_ptr<Model> Convert(const tg::Model& g, const std::string& path) {
    CheckExtensions(g);
    CheckViews(g);
    // KeepImage stores the bytes of each image it accepts, so an empty one was never loaded.
    for (std::size_t i = 0; i < g.images.size(); ++i)
        if (g.images[i].image.empty())
            Refuse("image " + std::to_string(i) + (g.images[i].uri.empty() ? "" : " (" + g.images[i].uri + ")") + " is missing");

    auto model = std::make_shared<Model>();
    model->file = path;
    const auto slash = path.find_last_of('/') + 1;  // npos + 1 is 0
    // Cuts only at a dot after the last slash: "models/crate.v2.glb" gives "crate.v2", and
    // "a.b/crate" gives "crate".
    model->name = path.substr(slash, path.find_last_of('.') > slash ? path.find_last_of('.') - slash : std::string::npos);
    const Reader r{g};

    // A file without scenes has no roots; its nodes are still converted, but get no names or
    // paths.
    std::vector<int> roots;
    if (!g.scenes.empty()) {
        const int scene = g.defaultScene >= 0 ? g.defaultScene : 0;
        if (static_cast<std::size_t>(scene) >= g.scenes.size()) Refuse("the default scene does not exist");
        roots = g.scenes[static_cast<std::size_t>(scene)].nodes;
    }
    const std::vector<int> parent = CheckGraph(g, roots);

    // Images, materials, meshes, lights and cameras keep the file's order, so that the numbers by
    // which others refer to them stay valid.
    for (const tg::Image& image : g.images) model->images.push_back({image.image, image.width, image.height});
    for (std::size_t i = 0; i < g.materials.size(); ++i) model->materials.push_back(ReadMaterial(g, i));
    for (std::size_t i = 0; i < g.meshes.size(); ++i) {
        ModelMesh mesh;
        mesh.name = g.meshes[i].name;
        bool first = true;
        for (std::size_t p = 0; p < g.meshes[i].primitives.size(); ++p) {
            const tg::Primitive& prim = g.meshes[i].primitives[p];
            const std::string what = "mesh " + std::to_string(i) + " primitive " + std::to_string(p);
            if (prim.mode != TINYGLTF_MODE_TRIANGLES) {
                Log::Warning("{}: {} is not made of triangles and is left out", path, what);
                // Only the primitive is left out. The mesh is still added, even with no parts,
                // because nodes refer to meshes by position.
                continue;
            }
            if (prim.material >= 0 && static_cast<std::size_t>(prim.material) >= g.materials.size())
                Refuse(what + " names material " + std::to_string(prim.material) + ", which does not exist");
            ModelSubmesh part{ReadPrimitive(r, prim, what), prim.material};
            // The first part sets the box outright; merging it with the zero default would pull in
            // the origin.
            mesh.boundsMin = first ? part.mesh->boundsMin : glm::min(mesh.boundsMin, part.mesh->boundsMin);
            mesh.boundsMax = first ? part.mesh->boundsMax : glm::max(mesh.boundsMax, part.mesh->boundsMax);
            first = false;
            mesh.parts.push_back(std::move(part));
        }
        model->meshes.push_back(std::move(mesh));
    }
    for (std::size_t i = 0; i < g.lights.size(); ++i) model->lights.push_back(ReadLight(g.lights[i], i));
    for (std::size_t i = 0; i < g.cameras.size(); ++i) model->cameras.push_back(ReadCamera(g.cameras[i], i, path));

    // Nodes: only those under the scene's roots become objects; the rest are left as they are.
    model->nodes.resize(g.nodes.size());
    // Marks the nodes that carry a camera or a light, which need an extra half turn.
    std::vector<char> turned(g.nodes.size(), 0);
    for (std::size_t i = 0; i < g.nodes.size(); ++i) {
        const tg::Node& n = g.nodes[i];
        const std::string what = "node " + std::to_string(i);
        ModelNode& out = model->nodes[i];
        out.parent = parent[i];
        out.children = n.children;
        ReadTransform(n, what, out.position, out.rotation, out.scale);
        auto index = [&](int v, std::size_t count, const char* kind) {
            if (v >= 0 && static_cast<std::size_t>(v) >= count)
                Refuse(what + " names " + kind + " " + std::to_string(v) + ", which does not exist");
            return v;
        };
        out.mesh = index(n.mesh, g.meshes.size(), "mesh");
        out.skin = index(n.skin, g.skins.size(), "skin");
        out.camera = index(n.camera, g.cameras.size(), "camera");
        out.light = NodeLight(g, n, what);
        turned[i] = out.camera >= 0 || out.light >= 0;
        out.hints = ModelHints::Read(n.extras, path, what);
    }
    // A second pass, because a child needs its parent's flag and may come before the parent in the
    // list.
    for (std::size_t i = 0; i < g.nodes.size(); ++i) {
        ModelNode& out = model->nodes[i];
        // The turn goes on the right, so it acts within the node's own frame. Its children would
        // swing round with it, so theirs goes on the left and cancels it: two half turns about one
        // axis bring them back. A turned child of a turned parent gets both.
        if (turned[i]) out.rotation = out.rotation * HalfTurn;
        if (out.parent >= 0 && turned[static_cast<std::size_t>(out.parent)]) {
            out.position = HalfTurn * out.position;
            out.rotation = HalfTurn * out.rotation;
        }
    }
    // Names unique among siblings, so that paths and scene entries find one node each.
    auto name = [&](const std::vector<int>& siblings) {
        std::map<std::string, int> seen;
        for (int s : siblings) {
            ModelNode& node = model->nodes[static_cast<std::size_t>(s)];
            std::string base = g.nodes[static_cast<std::size_t>(s)].name;
            // A slash separates the parts of a path, so it may not occur within a name.
            std::replace(base.begin(), base.end(), '/', '_');
            if (base.empty()) base = "Node " + std::to_string(s);
            // The first sibling of a name keeps it and later ones get their node number: two nodes
            // "Wheel", numbers 4 and 7, become "Wheel" and "Wheel 7".
            node.name = seen[base]++ ? base + " " + std::to_string(s) : base;
            // Reads the parent's path, so parents must be named before their children.
            node.path = node.parent >= 0 ? model->nodes[static_cast<std::size_t>(node.parent)].path + "/" + node.name : node.name;
        }
    };
    std::vector<int> order = roots;
    std::vector<std::size_t> depth(g.nodes.size(), 1);
    name(roots);
    // Walks the hierarchy level by level, with order growing as children are appended. It goes by
    // index because the insert may move the storage, and it ends because CheckGraph has ruled out
    // loops.
    for (std::size_t k = 0; k < order.size(); ++k) {
        const auto at = static_cast<std::size_t>(order[k]);
        const auto& children = model->nodes[at].children;
        // Roots count as level 1, so a node on level 256 may exist but may not have children.
        if (!children.empty() && depth[at] >= MaxDepth)
            Refuse("its node hierarchy is deeper than " + std::to_string(MaxDepth) + " levels");
        for (int c : children) depth[static_cast<std::size_t>(c)] = depth[at] + 1;
        name(children);
        order.insert(order.end(), children.begin(), children.end());
    }
    model->roots = roots;

    for (std::size_t i = 0; i < g.skins.size(); ++i) {
        const tg::Skin& s = g.skins[i];
        const std::string what = "skin " + std::to_string(i);
        ModelSkin skin;
        if (s.joints.size() > MaxJoints) Refuse(what + " has " + std::to_string(s.joints.size()) + " joints; we draw at most " + std::to_string(MaxJoints));
        // Joints are node numbers, tested here so that later lookups by joint find a node.
        for (int j : s.joints)
            if (j < 0 || static_cast<std::size_t>(j) >= g.nodes.size()) Refuse(what + " names a joint that does not exist");
        skin.joints = s.joints;
        // A skin without matrices keeps the identity for each of its joints.
        skin.inverseBind.assign(s.joints.size(), Mat4(1));
        if (s.inverseBindMatrices >= 0) {
            const View m = r.Read(s.inverseBindMatrices, what + " inverse bind matrices", 16, {TINYGLTF_COMPONENT_TYPE_FLOAT});
            // Surplus matrices are ignored; too few would leave joints without one.
            if (m.count < s.joints.size()) Refuse(what + " has fewer inverse bind matrices than joints");
            for (std::size_t j = 0; j < s.joints.size(); ++j) {
                Mat4 b;
                for (int c = 0; c < 16; ++c) glm::value_ptr(b)[c] = m.F(j, c);
                // The same change of frame as for node matrices, so that both can be multiplied
                // together.
                skin.inverseBind[j] = Matrix(b);
            }
        }
        model->skins.push_back(std::move(skin));
    }
    // A skinned mesh may only use joints its skin has.
    for (std::size_t i = 0; i < model->nodes.size(); ++i) {
        const ModelNode& n = model->nodes[i];
        if (n.mesh < 0) continue;
        // Checked per node, because the mesh holds the joint numbers and the node picks the skin:
        // one mesh may be used with several skins. Slots of zero weight may hold any number, and a
        // node without a skin is passed over.
        const std::size_t joints = n.skin >= 0 ? model->skins[static_cast<std::size_t>(n.skin)].joints.size() : 0;
        for (const ModelSubmesh& part : model->meshes[static_cast<std::size_t>(n.mesh)].parts)
            for (const MeshSkinWeights& w : part.mesh->skin)
                for (int c = 0; c < 4; ++c)
                    if (n.skin >= 0 && w.weights[c] > 0 && w.joints[c] >= joints)
                        Refuse("node " + std::to_string(i) + " uses joint " + std::to_string(w.joints[c]) + " of a skin with " + std::to_string(joints));
    }
    // Comes last because ReadAnimation is given the finished nodes and the turned flags along with
    // the keys.
    for (std::size_t i = 0; i < g.animations.size(); ++i)
        model->animations.push_back(ReadAnimation(r, i, model->nodes, turned, path));
    return model;
}

}  // namespace

// The name must match exactly. If several clips share it the first wins, and null means there is
// none.
std::shared_ptr<const AnimationClip> Model::FindAnimation(const std::string& clip) const {
    for (const auto& a : animations)
        if (a->name == clip) return a;
    return nullptr;
}

// A failure gives null and, if error is set, a message that starts with the path. Nothing is
// cached here, so each call reads the file anew.
std::shared_ptr<const Model> Model::Read(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const Model> {
        if (error) *error = path + ": " + why;
        return nullptr;
    };
    std::string readError;
    const auto bytes = Files::ReadAll(path, &readError);
    if (!bytes) return fail("cannot be read: " + readError);
    // The first four bytes decide the format, not the file's extension.
    const bool binary = bytes->size() >= 4 && bytes->compare(0, 4, "glTF") == 0;
    // A view into bytes, narrowed to the JSON part when the file is binary; bytes must outlive it.
    std::string_view jsonText = *bytes;
    std::string why;
    if (binary && !ModelJson::GlbJson(*bytes, jsonText, why)) return fail(why);
    // With exceptions turned off, bad JSON comes back as a discarded value, tested on the next
    // line.
    const nlohmann::json j = nlohmann::json::parse(jsonText.begin(), jsonText.end(), nullptr, false);
    if (j.is_discarded()) return fail("is not valid JSON");
    // Has to come before the loader runs, so that tinygltf only gets JSON that passed our own
    // check.
    if (!ModelJson::Check(j, why)) return fail(why);

    tg::TinyGLTF loader;
    // Must be set before loading, or tinygltf would not hand the image bytes to KeepImage.
    loader.SetImageLoader(KeepImage, nullptr);
    tg::Model g;
    std::string err, warn;
    const bool ok = binary ? loader.LoadBinaryFromMemory(&g, &err, &warn, reinterpret_cast<const unsigned char*>(bytes->data()),
                                                         static_cast<unsigned int>(bytes->size()), Folder(path))
                           : loader.LoadASCIIFromString(&g, &err, &warn, bytes->data(),
                                                        static_cast<unsigned int>(bytes->size()), Folder(path));
    if (!ok) return fail(Trimmed(err.empty() ? "cannot be read" : err));
    if (!warn.empty()) Log::Warning("{}: {}", path, Trimmed(warn));
    // A refusal deep inside Convert ends here, and the partly built model is dropped with it.
    try {
        return Convert(g, path);
    } catch (const Refused& r) {
        return fail(r.why);
    }
}

// A caller that passes error gets the reason there and nothing is logged; otherwise the reason
// goes to the log.
std::shared_ptr<const Model> Model::Load(const std::string& name, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const Model> {
        if (error) *error = why;
        else Log::Error("{}", why);
        return nullptr;
    };
    // Tested before the name becomes part of a path. This refusal is not cached, so it is reported
    // on each call.
    if (!Assets::IsPlainName(name)) return fail("model name '" + name + "' is not a plain name");
    std::string path = Assets::Path("models/" + name + ".glb");
    // The .glb wins when both exist. If neither does, path ends in .gltf and serves as the key for
    // the failure.
    if (!Files::Exists(path)) path = Assets::Path("models/" + name + ".gltf");
    // The outcome for one path: either a model or the reason there is none.
    struct Entry {
        std::shared_ptr<const Model> model;
        std::string error;
        bool logged = false;
    };
    // By path, so that a test's own assets folder never sees another's model of that name.
    static std::mutex mutex;
    static std::map<std::string, Entry> cache;
    // Held while the file is read, so two threads asking for one model do not both load it;
    // requests for other models wait as well.
    std::lock_guard lock(mutex);
    auto it = cache.find(path);
    if (it == cache.end()) {
        Entry e;
        // A failure is stored like a success, so a path once refused is not read again while the
        // process runs.
        if (!Files::Exists(path)) e.error = "model '" + name + "' does not exist (no " + name + ".glb or .gltf in " + Assets::Path("models") + ")";
        else if (!(e.model = Read(path, &e.error))) e.error = "model '" + name + "' is refused: " + e.error;
        it = cache.emplace(path, std::move(e)).first;
    }
    Entry& e = it->second;
    // Callers share one const model, which the cache keeps alive.
    if (e.model) return e.model;
    if (error) *error = e.error;
    else if (!e.logged) Log::Error("{}", e.error);
    // Only a call without error logs, so only that sets the flag: asking first with error and then
    // without still logs once.
    e.logged = e.logged || !error;
    return nullptr;
}

}  // namespace engine
