#include <epoxy/gl.h>

#include "engine/render/Renderer.h"

#include "engine/assets/Image.h"
#include "engine/assets/Model.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/fx/ParticleSimulation.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleDraw.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RoomPortals.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Screen.h"
#include "engine/render/Shaders.h"
#include "engine/render/SpriteTextureCache.h"
#include "engine/render/Window.h"
#include "engine/scene/Assets.h"
#include "engine/render/UiDraw.h"
#include "engine/render/Visibility.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <cmath>
#include <cstring>
#include <tuple>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <unordered_map>

namespace engine {

namespace {

constexpr int MaxLights = 8;

// `object` (a shader or a program) if its compile or link `status` is set; otherwise its info
// log into `log`, the object deleted, and 0. Shaders and programs differ only in the calls.
template <class GetIv, class GetLog, class Delete>
GLuint Checked(GLuint object, GLenum status, GetIv getIv, GetLog getLog, Delete remove, std::string& log) {
    GLint ok = 0;
    getIv(object, status, &ok);
    if (ok) return object;
    char buf[4096];
    getLog(object, sizeof buf, nullptr, buf);
    log = buf;
    remove(object);
    return 0;
}

// An image's smaller levels, each the mean of 2x2 texels of the one above (colour
// images averaged as linear light, alpha and data images as they are); built on the CPU
// so that worker threads can do it, and since GL's own generation is slow on some drivers.
struct MipLevel {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

const float* SrgbToLinearTable() {
    static const auto table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const float c = static_cast<float>(i) / 255.f;
            t[static_cast<std::size_t>(i)] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        return t;
    }();
    return table.data();
}

unsigned char LinearToSrgb(float l) {
    const float c = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.f / 2.4f) - 0.055f;
    return static_cast<unsigned char>(std::clamp(c * 255.f + 0.5f, 0.f, 255.f));
}

std::vector<MipLevel> SmallerLevels(const RgbaImage& image, bool srgb) {
    std::vector<MipLevel> levels;
    const float* toLinear = SrgbToLinearTable();
    int w = image.width, h = image.height;
    const unsigned char* src = image.pixels.data();
    while (w > 1 || h > 1) {
        MipLevel next;
        next.width = std::max(w / 2, 1);
        next.height = std::max(h / 2, 1);
        next.pixels.resize(static_cast<std::size_t>(next.width) * next.height * 4);
        for (int y = 0; y < next.height; ++y) {
            const int y0 = std::min(y * 2, h - 1), y1 = std::min(y * 2 + 1, h - 1);
            for (int x = 0; x < next.width; ++x) {
                const int x0 = std::min(x * 2, w - 1), x1 = std::min(x * 2 + 1, w - 1);
                const unsigned char* t[4] = {src + (static_cast<std::size_t>(y0) * w + x0) * 4,
                                             src + (static_cast<std::size_t>(y0) * w + x1) * 4,
                                             src + (static_cast<std::size_t>(y1) * w + x0) * 4,
                                             src + (static_cast<std::size_t>(y1) * w + x1) * 4};
                unsigned char* out = next.pixels.data() + (static_cast<std::size_t>(y) * next.width + x) * 4;
                for (int k = 0; k < 4; ++k) {
                    if (srgb && k < 3) {
                        const float sum = toLinear[t[0][k]] + toLinear[t[1][k]] + toLinear[t[2][k]] + toLinear[t[3][k]];
                        out[k] = LinearToSrgb(sum * 0.25f);
                    } else {
                        out[k] = static_cast<unsigned char>((t[0][k] + t[1][k] + t[2][k] + t[3][k] + 2) / 4);
                    }
                }
            }
        }
        levels.push_back(std::move(next));
        w = levels.back().width;
        h = levels.back().height;
        src = levels.back().pixels.data();
    }
    return levels;
}

GLuint Compile(GLenum kind, const char* source, std::string& log) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return Checked(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, glDeleteShader, log);
}

GLuint Link(const char* vs, const char* fs, std::string& log) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, log);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    return Checked(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram, log);
}

struct Program {
    GLuint id = 0;
    std::uint64_t pass = 0;  // the camera pass whose shared uniforms it holds
    // What the last draw of the pass left set, so the next draw of the same material or
    // the same lights sets only what differs.
    const void* material = nullptr;
    std::uint64_t lightSet = ~0ull;
    int fog = -1;  // 0 indoor fog, 1 outdoor fog
    // The placement uniforms last set; merged geometry all has the identity, so a run of
    // merged draws sets them once (a software rasteriser copies the uniforms per change).
    bool placed = false;
    Mat4 model{1};
    Vec3 scale{1};
    // Sets uModel (and for lit programs uNormalMatrix and uObjectScale) unless they hold
    // these already.
    void Place(const Mat4& m, const Vec3& s, bool lit) {
        if (placed && m == model && (!lit || s == scale)) return;
        placed = true;
        model = m;
        scale = s;
        glUniformMatrix4fv((*this)["uModel"], 1, GL_FALSE, glm::value_ptr(m));
        if (!lit) return;
        const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(m)));
        glUniformMatrix3fv((*this)["uNormalMatrix"], 1, GL_FALSE, glm::value_ptr(normal));
        glUniform3fv((*this)["uObjectScale"], 1, glm::value_ptr(glm::abs(s)));
    }
    std::unordered_map<std::string, GLint> locations;
    GLint operator[](const char* name) {
        auto it = locations.find(name);
        if (it == locations.end()) it = locations.emplace(name, glGetUniformLocation(id, name)).first;
        return it->second;
    }
};

struct GpuMesh {
    std::shared_ptr<const Mesh> mesh;  // keeps the key alive; null for merged geometry
    GLuint vao = 0, vbo = 0, ebo = 0, skinVbo = 0, patternVbo = 0;
    GLsizei count = 0;
    bool skinned = false;
};

// Which textures of a model material the lit program samples (bits of its key).
enum MapBits { BaseMap = 1, NormalMap = 2, MetalRoughMap = 4, EmissionMap = 8 };

// The joints a skinned draw may use; the shaders' uJoints arrays have this size.
constexpr int MaxJoints = 48;

// One draw: a part of one renderer, or the merged static geometry of one material in one
// cell (renderer null, model matrix the identity).
struct DrawItem {
    const MeshRenderer* renderer = nullptr;
    GpuMesh* mesh = nullptr;
    const Model* source = nullptr;                 // with modelMaterial: a part of this model's mesh
    const ModelMaterial* modelMaterial = nullptr;  // null: `material`
    const Material* material = nullptr;
    Mat4 model{1};
    Vec3 scale{1};     // what patterns are scaled by (1 for merged geometry: its vertices carry it)
    Aabb bounds;       // in the world
    bool castShadows = true;
    int members = 1;   // renderer parts drawn by this one draw
    int triangles = 0;
    int lights[8] = {};  // indices into the frame's lights that reach this object
    int lightCount = -1;  // -1: not worked out yet this frame
    int joints = -1;     // first of this draw's joint matrices in the frame's palette; -1 unskinned
    RoomMask rooms = 0;  // the rooms it stands in; 0 without rooms in the scene
};

// A renderer as last seen: its parts with bounds kept to its transform's version.
struct TrackedRenderer {
    const void* shape = nullptr;  // the model mesh or primitive drawn; parts are remade when it changes
    std::uint64_t version = 0;    // of the transform the bounds were worked out for
    std::uint64_t frame = 0;      // last frame it was gathered
    std::uint64_t moved = 0;      // last frame its transform changed after it was first seen
    std::uint64_t layout = 0;     // the room layout its parts' rooms were found in
    std::vector<DrawItem> parts;
};

// Static geometry of one material in one cell, merged into one mesh.
struct Batch {
    std::uint64_t hash = 0;  // of the members it was made from
    GpuMesh gpu;
    Material material;
    std::shared_ptr<const Model> model;  // keeps the model material alive
    DrawItem item;
};

// A model's material as the lit shader's surface: glTF keeps linear colours, ours are picked
// in sRGB.
Material SurfaceOf(const ModelMaterial& m) {
    Material out;
    out.color = Color{Math::LinearToGammaSpace(m.baseColor.r), Math::LinearToGammaSpace(m.baseColor.g),
                      Math::LinearToGammaSpace(m.baseColor.b), m.baseColor.a};
    out.emission = Color{Math::LinearToGammaSpace(m.emission.x), Math::LinearToGammaSpace(m.emission.y),
                         Math::LinearToGammaSpace(m.emission.z), 1};
    out.smoothness = 1 - m.roughness;
    return out;
}

Vec3 Linear(const Color& c) { return {Math::GammaToLinearSpace(c.r), Math::GammaToLinearSpace(c.g), Math::GammaToLinearSpace(c.b)}; }
Vec3 Gamma(const Color& c) { return {c.r, c.g, c.b}; }

// The light's view as a camera's: from its position along its forward.
Mat4 LightView(const Transform& t) {
    const Mat4 placed = glm::translate(Mat4(1), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(placed);
}

}  // namespace

struct Renderer::Impl {
    // Lit programs by light count, whether light 0 casts the shadow, and pattern; made
    // when first needed.
    std::map<int, Program> lit;
    Program depth, depthSkinned;
    std::uint64_t pass = 0;
    std::map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const MeshRenderer*, TrackedRenderer> tracked;
    std::uint64_t frame = 0;
    // Merged static geometry by cell and material, and what the static set looked like
    // when it was last merged.
    std::map<std::string, Batch> batches;
    std::uint64_t staticHash = 0;
    // The scene's rooms and openings, and a hash of them to see when they change.
    RoomLayout layout;
    std::uint64_t layoutHash = 0;
    // What the shadow map last drew (its casters, where they stood, the light's view), so
    // it is drawn again only when that changes.
    std::uint64_t shadowHash = 0;
    std::map<std::string, GLuint> images;
    // Model images by model and image, decoded when first drawn.
    std::map<std::pair<const Model*, int>, GLuint> modelImages;
    float anisotropy = 1;  // the most the driver allows, up to 8; 1 without the extension
    GLuint whiteTexture = 0, flatNormalTexture = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    GLuint captureFbo = 0, captureColor = 0, captureDepth = 0;
    int captureW = 0, captureH = 0;
    SpriteTextureCache sprites;
    ParticleDraw particles;

    ~Impl() {
        for (auto& [k, m] : meshes) Release(m);
        for (auto& [k, b] : batches) Release(b.gpu);
        for (auto& [k, t] : images) glDeleteTextures(1, &t);
        for (auto& [k, t] : modelImages)
            if (t != whiteTexture) glDeleteTextures(1, &t);
        if (whiteTexture) glDeleteTextures(1, &whiteTexture);
        if (flatNormalTexture) glDeleteTextures(1, &flatNormalTexture);
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        ReleaseCapture();
        for (auto& [key, p] : lit)
            if (p.id) glDeleteProgram(p.id);
        if (depth.id) glDeleteProgram(depth.id);
        if (depthSkinned.id) glDeleteProgram(depthSkinned.id);
    }

    void ReleaseCapture() {
        if (captureFbo) glDeleteFramebuffers(1, &captureFbo);
        if (captureColor) glDeleteRenderbuffers(1, &captureColor);
        if (captureDepth) glDeleteRenderbuffers(1, &captureDepth);
        captureFbo = captureColor = captureDepth = 0;
        captureW = captureH = 0;
    }

    // nullptr (logged once) when the program does not build.
    Program* Lit(int lights, bool shadowed, SurfacePattern pattern, int maps = 0, bool skinned = false) {
        const int key = (((lights * 2 + (shadowed ? 1 : 0)) * 16 + static_cast<int>(pattern)) * 16 + maps) * 2 + (skinned ? 1 : 0);
        auto it = lit.find(key);
        if (it == lit.end()) {
            auto flag = [](const char* name, bool on) { return std::string("#define ") + name + (on ? " 1\n" : " 0\n"); };
            const std::string fragment = "#version 330 core\n#define LIGHT_COUNT " + std::to_string(lights) +
                                         "\n#define SHADOWED " + std::to_string(shadowed ? 1 : 0) +
                                         "\n#define PATTERN " + std::to_string(static_cast<int>(pattern)) + "\n" +
                                         flag("BASE_MAP", maps & BaseMap) + flag("NORMAL_MAP", maps & NormalMap) +
                                         flag("METAL_ROUGH_MAP", maps & MetalRoughMap) +
                                         flag("EMISSION_MAP", maps & EmissionMap) + Shaders::LitFragment;
            const std::string vertex = "#version 330 core\n" + flag("SKINNED", skinned) + Shaders::LitVertex;
            std::string log;
            Program p;
            p.id = Link(vertex.c_str(), fragment.c_str(), log);
            if (!p.id) Log::Error("Renderer: lit shader ({} lights, pattern {}): {}", lights, static_cast<int>(pattern), log);
            it = lit.emplace(key, std::move(p)).first;
        }
        return it->second.id ? &it->second : nullptr;
    }

    GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh) {
        if (!mesh) return nullptr;
        auto it = meshes.find(mesh.get());
        if (it != meshes.end()) return &it->second;
        GpuMesh g;
        g.mesh = mesh;
        Fill(g, *mesh, nullptr);
        return &meshes.emplace(mesh.get(), std::move(g)).first->second;
    }

    // Vertex and index buffers for `mesh`; the pattern attributes from `pattern` (merged
    // geometry) or else the mesh's own positions and normals.
    static void Fill(GpuMesh& g, const Mesh& mesh, const std::vector<PatternVertex>* pattern) {
        g.count = static_cast<GLsizei>(mesh.indices.size());
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &g.ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        auto attribute = [](GLuint index, GLint size, GLsizei stride, std::size_t offset) {
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        };
        attribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
        attribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
        attribute(2, 2, sizeof(MeshVertex), offsetof(MeshVertex, uv));
        attribute(3, 4, sizeof(MeshVertex), offsetof(MeshVertex, tangent));
        if (pattern) {
            glGenBuffers(1, &g.patternVbo);
            glBindBuffer(GL_ARRAY_BUFFER, g.patternVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pattern->size() * sizeof(PatternVertex)),
                         pattern->data(), GL_STATIC_DRAW);
            attribute(6, 3, sizeof(PatternVertex), offsetof(PatternVertex, position));
            attribute(7, 3, sizeof(PatternVertex), offsetof(PatternVertex, normal));
        } else {
            attribute(6, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
            attribute(7, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
        }
        if (!mesh.skin.empty()) {
            g.skinned = true;
            glGenBuffers(1, &g.skinVbo);
            glBindBuffer(GL_ARRAY_BUFFER, g.skinVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.skin.size() * sizeof(MeshSkinWeights)),
                         mesh.skin.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(4);
            glVertexAttribIPointer(4, 4, GL_UNSIGNED_SHORT, sizeof(MeshSkinWeights),
                                   reinterpret_cast<void*>(offsetof(MeshSkinWeights, joints)));
            glEnableVertexAttribArray(5);
            glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(MeshSkinWeights),
                                  reinterpret_cast<void*>(offsetof(MeshSkinWeights, weights)));
        }
        glBindVertexArray(0);
    }

    static void Release(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        if (m.skinVbo) glDeleteBuffers(1, &m.skinVbo);
        if (m.patternVbo) glDeleteBuffers(1, &m.patternVbo);
        m = GpuMesh{};
    }

    GLuint Image(const std::string& path) {
        if (path.empty()) return whiteTexture;
        if (auto it = images.find(path); it != images.end()) return it->second;
        // GL's rows run bottom-up.
        RgbaImage picture;
        std::string error;
        GLuint tex = whiteTexture;
        if (ReadImageFile(Assets::Path(path), picture, error, ImageRows::BottomFirst)) {
            const int w = picture.width, h = picture.height;
            const unsigned char* pixels = picture.pixels.data();
            glGenTextures(1, &tex);
            glBindTexture(GL_TEXTURE_2D, tex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        } else {
            Log::Error("Image {} cannot be read: {}", path, error);
        }
        images[path] = tex;
        return tex;
    }

    // A model's image as a texture: colour images in sRGB (GL turns them linear when
    // sampled), data images (normals, roughness) as they are; mipmapped, anisotropic where
    // the driver offers it. An image that does not decode draws as `fallback` (logged once).
    // Images decoded ahead on worker threads (DecodeModelImages), waiting for upload.
    struct Decoded {
        RgbaImage picture;
        std::vector<MipLevel> levels;
        std::string error;
        bool ok = false;
    };
    std::map<std::pair<const Model*, int>, Decoded> decodedImages;

    // Decodes the given model images (those not yet textures) side by side on worker
    // threads, so the upload in ModelImage finds them ready. GL stays on this thread.
    void DecodeModelImages(const std::vector<std::pair<const Model*, int>>& wanted) {
        decodedImages.clear();  // only this frame's; a model may since have gone
        std::vector<std::pair<const Model*, int>> todo;  // (model, image * 2 + sRGB)
        for (const auto& key : wanted) {
            const int index = key.second / 2;
            if (key.second < 0 || static_cast<std::size_t>(index) >= key.first->images.size()) continue;
            if (modelImages.count(key)) continue;
            if (std::find(todo.begin(), todo.end(), key) == todo.end()) todo.push_back(key);
        }
        if (todo.empty()) return;
        std::vector<Decoded> results(todo.size());
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i; (i = next.fetch_add(1)) < todo.size();) {
                const engine::ModelImage& image = todo[i].first->images[static_cast<std::size_t>(todo[i].second / 2)];
                Decoded& r = results[i];
                r.ok = DecodeImage(image.encoded.data(), image.encoded.size(), r.picture, r.error);
                if (r.ok) r.levels = SmallerLevels(r.picture, todo[i].second % 2 == 1);
            }
        };
        const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t count = std::min(todo.size(), std::min<std::size_t>(cores, 8)) - 1;
        std::vector<std::thread> workers;
        for (std::size_t t = 0; t < count; ++t) workers.emplace_back(work);
        work();
        for (std::thread& t : workers) t.join();
        for (std::size_t i = 0; i < todo.size(); ++i) decodedImages[todo[i]] = std::move(results[i]);
    }

    GLuint ModelImage(const Model& model, int index, bool srgb, GLuint fallback) {
        const auto key = std::make_pair(&model, index * 2 + (srgb ? 1 : 0));
        if (auto it = modelImages.find(key); it != modelImages.end()) return it->second;
        const engine::ModelImage& image = model.images[static_cast<std::size_t>(index)];
        RgbaImage picture;
        std::vector<MipLevel> levels;
        std::string error;
        GLuint tex = fallback;
        bool ok = false;
        if (auto it = decodedImages.find(key); it != decodedImages.end()) {
            picture = std::move(it->second.picture);
            levels = std::move(it->second.levels);
            error = std::move(it->second.error);
            ok = it->second.ok;
            decodedImages.erase(it);
        } else {
            ok = DecodeImage(image.encoded.data(), image.encoded.size(), picture, error);
            if (ok) levels = SmallerLevels(picture, srgb);
        }
        if (ok) {
            const int w = picture.width, h = picture.height;
            const unsigned char* pixels = picture.pixels.data();
            glGenTextures(1, &tex);
            glBindTexture(GL_TEXTURE_2D, tex);
            // glTF's UVs start at the image's top row, which is the first row handed to GL.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            const GLenum format = srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
            glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            for (std::size_t l = 0; l < levels.size(); ++l)
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l + 1), format, levels[l].width, levels[l].height, 0,
                             GL_RGBA, GL_UNSIGNED_BYTE, levels[l].pixels.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            if (anisotropy > 1) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        } else {
            Log::Error("{}: image {} does not decode: {}", model.file, index, error);
        }
        modelImages[key] = tex;
        return tex;
    }

    void EnsureShadowMap(int size) {
        if (shadowSize == size) return;
        if (!shadowTex) glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        shadowSize = size;
    }

    bool EnsureCapture(int w, int h) {
        if (captureFbo && w == captureW && h == captureH) return true;
        ReleaseCapture();
        glGenFramebuffers(1, &captureFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, captureFbo);
        glGenRenderbuffers(1, &captureColor);
        glBindRenderbuffer(GL_RENDERBUFFER, captureColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, captureColor);
        glGenRenderbuffers(1, &captureDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, captureDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, captureDepth);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {
            ReleaseCapture();
            return false;
        }
        captureW = w;
        captureH = h;
        return true;
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::Init(std::string* error) {
    std::string log;
    // The plainest and the commonest lit programs now, so a broken shader shows at start.
    if (!impl_->Lit(0, false, SurfacePattern::None) || !impl_->Lit(1, true, SurfacePattern::None)) {
        if (error) *error = "the lit shader does not build (see the log)";
        return false;
    }
    for (bool skinned : {false, true}) {
        const std::string vertex = std::string("#version 330 core\n#define SKINNED ") + (skinned ? "1\n" : "0\n") +
                                   Shaders::DepthVertex;
        Program& p = skinned ? impl_->depthSkinned : impl_->depth;
        p.id = Link(vertex.c_str(), Shaders::DepthFragment, log);
        if (!p.id) {
            if (error) *error = "depth shader: " + log;
            return false;
        }
    }
    auto pixel = [](GLuint& tex, const unsigned char (&rgba)[4]) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    };
    if (!impl_->particles.Init(error)) return false;
    pixel(impl_->whiteTexture, {255, 255, 255, 255});
    pixel(impl_->flatNormalTexture, {128, 128, 255, 255});  // a normal map that changes nothing
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_gl_version() >= 46) {
        GLfloat most = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
        impl_->anisotropy = std::clamp(most, 1.f, 8.f);
    }
    return true;
}

namespace {

// Static geometry is merged per material within cells of this size (metres), so that the
// merged draws can still be culled.
constexpr float CellSize = 4;
// Frames a static renderer that moved must stand still before it is merged again.
constexpr std::uint64_t StillFrames = 30;

// Everything one frame draws, gathered once and used by every camera and the captures.
struct FrameScene {
    RenderSettings settings;
    std::vector<DrawItem> items;
    std::vector<Camera*> cameras;
    int lightCount = 0;
    Vec4 posType[MaxLights]{};
    Vec4 dirRange[MaxLights]{};
    Vec3 color[MaxLights]{};
    Vec3 spot[MaxLights]{};
    float halfAngle[MaxLights]{};  // of spot lights' cones, radians
    RoomMask reach[MaxLights]{};   // the rooms each light can shine into; all bits when unknown
    bool shadowOn = false;
    Light* shadowLight = nullptr;
    Mat4 shadowMatrix{1};
    Mat4 shadowViewProj{1};
    std::vector<Mat4> joints;  // skinned draws' joint matrices, MaxJoints each
};

// A skinned draw's joint matrices: from each joint's place back to the mesh's object space.
void AddJoints(FrameScene& f, DrawItem& d) {
    const MeshRenderer& r = *d.renderer;
    const Model* model = d.source;
    if (!d.mesh->skinned || !model || r.modelSkin < 0 || static_cast<std::size_t>(r.modelSkin) >= model->skins.size())
        return;
    const ModelSkin& skin = model->skins[static_cast<std::size_t>(r.modelSkin)];
    d.joints = static_cast<int>(f.joints.size());
    f.joints.resize(f.joints.size() + MaxJoints, Mat4(1));
    const Mat4 toMesh = glm::inverse(d.model);
    const std::size_t n = std::min({skin.joints.size(), r.bones.size(), static_cast<std::size_t>(MaxJoints)});
    for (std::size_t i = 0; i < n; ++i)
        if (const GameObject* bone = r.bones[i].Get())
            f.joints[static_cast<std::size_t>(d.joints) + i] =
                toMesh * bone->GetTransform().LocalToWorldMatrix() * skin.inverseBind[i];
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}
std::uint64_t Bits(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}
std::uint64_t HashOf(const Material& m) {
    std::uint64_t h = static_cast<std::uint64_t>(m.pattern);
    for (const Color& c : {m.color, m.patternColor, m.emission})
        for (float v : {c.r, c.g, c.b, c.a}) h = Mix(h, Bits(v));
    for (float v : {m.emissionIntensity, m.patternScale, m.smoothness}) h = Mix(h, Bits(v));
    return Mix(h, std::hash<std::string>()(m.image));
}

// What the lit program and its uniforms are chosen by, for sorting.
const void* MaterialIdentity(const DrawItem& d) {
    return d.modelMaterial ? static_cast<const void*>(d.modelMaterial) : static_cast<const void*>(d.material);
}

int MapsOf(const ModelMaterial* mm) {
    return !mm ? 0
               : (mm->baseColorImage >= 0 ? BaseMap : 0) | (mm->normalImage >= 0 ? NormalMap : 0) |
                     (mm->metallicRoughnessImage >= 0 ? MetalRoughMap : 0) | (mm->emissionImage >= 0 ? EmissionMap : 0);
}

}  // namespace

// The steps of a frame, each its own function over the frame's scene.
struct Renderer::Frame {
    Renderer::Impl& m;
    RenderStats& stats;
    FrameScene& f;
    World& world;

    // ---- gather ----

    // The parts a renderer draws, made again when what it draws changes; bounds follow the
    // transform's version.
    TrackedRenderer& Track(MeshRenderer* r) {
        TrackedRenderer& t = m.tracked[r];
        t.frame = m.frame;
        const ModelMesh* modelMesh = r->GetModelMesh();
        const void* shape = modelMesh ? static_cast<const void*>(modelMesh) : static_cast<const void*>(r->GetPrimitive().get());
        if (shape != t.shape || t.parts.empty()) {
            t.shape = shape;
            t.parts.clear();
            t.version = 0;
            auto add = [&](const std::shared_ptr<const Mesh>& part, const Model* model, const ModelMaterial* material) {
                GpuMesh* g = m.Upload(part);
                if (!g) return;
                DrawItem d;
                d.renderer = r;
                d.mesh = g;
                d.source = model;
                d.modelMaterial = material;
                d.triangles = g->count / 3;
                t.parts.push_back(d);
            };
            if (modelMesh) {
                static const ModelMaterial fallback;
                const Model* model = r->GetModel();
                for (const ModelSubmesh& part : modelMesh->parts)
                    add(part.mesh, model,
                        part.material >= 0 ? &model->materials[static_cast<std::size_t>(part.material)] : &fallback);
            } else {
                add(r->GetPrimitive(), nullptr, nullptr);
            }
        }
        const Transform& transform = r->GetTransform();
        if (transform.Version() != t.version || t.layout != m.layoutHash) {
            if (t.version != 0 && transform.Version() != t.version) t.moved = m.frame;
            t.version = transform.Version();
            t.layout = m.layoutHash;
            const Mat4& world = transform.LocalToWorldMatrix();
            const Vec3 scale = transform.LossyScale();
            for (DrawItem& d : t.parts) {
                d.model = world;
                d.scale = scale;
                d.bounds = TransformBounds(world, d.mesh->mesh->boundsMin, d.mesh->mesh->boundsMax);
                d.rooms = m.layout.Empty() ? 0 : RoomsOf(m.layout, d.bounds);
            }
        }
        for (DrawItem& d : t.parts) {
            d.material = d.modelMaterial ? nullptr : &r->material;
            d.castShadows = r->castShadows;
        }
        return t;
    }

    // Every enabled renderer: moving ones as their own draws, static ones through the merged
    // cells, which are made again only where the static set changed.
    void Gather() {
        ++m.frame;
        GatherRooms();
        std::vector<MeshRenderer*> statics;
        std::uint64_t staticHash = m.layoutHash;
        for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>()) {
            if (!r->Enabled()) continue;
            TrackedRenderer& t = Track(r);
            const bool skinned = std::any_of(t.parts.begin(), t.parts.end(), [](const DrawItem& d) { return d.mesh->skinned; });
            // A static renderer that moves anyway (a door flagged static, furniture in the
            // lift) is drawn on its own while it moves and merged again once it has stood
            // still a while, rather than merging its cell again every frame.
            const bool still = t.moved == 0 || m.frame - t.moved > StillFrames;
            if (r->isStatic && !skinned && still) {
                statics.push_back(r);
                std::uint64_t h = Mix(reinterpret_cast<std::uintptr_t>(r), t.version);
                h = Mix(Mix(h, reinterpret_cast<std::uintptr_t>(t.shape)), r->castShadows ? 1 : 2);
                staticHash = Mix(staticHash, Mix(h, HashOf(r->material)));
                continue;
            }
            for (DrawItem d : t.parts) {
                AddJoints(f, d);
                f.items.push_back(d);
            }
        }
        for (auto it = m.tracked.begin(); it != m.tracked.end();)
            it = it->second.frame == m.frame ? std::next(it) : m.tracked.erase(it);
        if (staticHash != m.staticHash || (statics.empty() && !m.batches.empty())) {
            Merge(statics);
            m.staticHash = staticHash;
        }
        for (auto& [key, b] : m.batches) f.items.push_back(b.item);
    }

    // The first enabled room layout of the scene, made again when its data changes.
    void GatherRooms() {
        const RoomPortals* source = nullptr;
        for (RoomPortals* p : world.FindObjectsOfType<RoomPortals>())
            if (p->Enabled()) {
                source = p;
                break;
            }
        std::uint64_t h = source ? 1 : 0;
        if (source) {
            h = Mix(h, source->rooms.size());
            for (const RoomBoxEntry& b : source->boxes)
                for (float v : {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z}) h = Mix(Mix(h, Bits(v)), b.room);
            for (const PortalEntry& p : source->portals)
                for (float v : {p.min.x, p.min.y, p.min.z, p.max.x, p.max.y, p.max.z})
                    h = Mix(Mix(Mix(h, Bits(v)), p.from), static_cast<std::uint64_t>(p.to + 1));
        }
        if (h == m.layoutHash) return;
        m.layoutHash = h;
        m.layout = {};
        if (!source) return;
        const int rooms = static_cast<int>(source->rooms.size());
        if (rooms > MaxRooms) {
            Log::Warning("Renderer: {} rooms on '{}', more than the {} it can tell apart; every room is drawn", rooms,
                         source->GetGameObject().Name(), MaxRooms);
            return;
        }
        auto valid = [&](int room) { return room >= 0 && room < rooms; };
        for (const RoomBoxEntry& b : source->boxes)
            if (valid(b.room)) m.layout.boxes.push_back({b.room, {glm::min(b.min, b.max), glm::max(b.min, b.max)}});
        for (const PortalEntry& p : source->portals)
            if (valid(p.from) && (p.to < 0 || valid(p.to)))
                m.layout.openings.push_back({p.from, p.to, {glm::min(p.min, p.max), glm::max(p.min, p.max)}});
        m.layout.rooms = m.layout.boxes.empty() ? 0 : rooms;
    }

    // Groups the static parts by cell and material and merges each group whose members
    // changed since it was last merged.
    void Merge(const std::vector<MeshRenderer*>& statics) {
        struct Member {
            const DrawItem* part;
            const MeshRenderer* renderer;
        };
        struct Group {
            std::uint64_t hash = 0;
            std::vector<Member> members;
        };
        std::map<std::string, Group> groups;
        for (const MeshRenderer* r : statics) {
            const TrackedRenderer& t = m.tracked.at(r);
            for (const DrawItem& d : t.parts) {
                // Inside rooms a merged draw holds one set of rooms, so that it is left out
                // with them; elsewhere it holds one cell.
                const bool inRooms = d.rooms != 0 && !(d.rooms & Outside);
                const Vec3 c = inRooms ? Vec3(0) : d.bounds.Centre() / CellSize;
                // Cell, rooms, shadow casting, and the material: a model's own, or ours by value.
                const std::int64_t fields[] = {static_cast<std::int64_t>(std::floor(c.x)),
                                               static_cast<std::int64_t>(std::floor(c.y)),
                                               static_cast<std::int64_t>(std::floor(c.z)),
                                               static_cast<std::int64_t>(d.rooms), d.castShadows ? 1 : 0,
                                               static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(d.modelMaterial)),
                                               static_cast<std::int64_t>(d.modelMaterial ? 0 : HashOf(r->material))};
                std::string key(reinterpret_cast<const char*>(fields), sizeof fields);
                Group& g = groups[key];
                g.hash = Mix(Mix(Mix(g.hash, reinterpret_cast<std::uintptr_t>(r)), t.version),
                             reinterpret_cast<std::uintptr_t>(d.mesh));
                g.members.push_back({&d, r});
            }
        }
        for (auto it = m.batches.begin(); it != m.batches.end();) {
            auto g = groups.find(it->first);
            if (g != groups.end() && g->second.hash == it->second.hash) {
                ++it;
                continue;
            }
            Impl::Release(it->second.gpu);
            it = m.batches.erase(it);
        }
        for (auto& [key, g] : groups) {
            if (m.batches.count(key)) continue;
            Batch& b = m.batches[key];
            b.hash = g.hash;
            ++stats.mergedCells;
            const DrawItem& first = *g.members.front().part;
            MergedMesh merged;
            DrawItem& item = b.item;
            item.bounds = first.bounds;
            for (const Member& member : g.members) {
                AppendMerged(merged, *member.part->mesh->mesh, member.part->model, member.part->scale);
                item.bounds.Grow(member.part->bounds);
            }
            Impl::Fill(b.gpu, merged.mesh, &merged.pattern);
            if (first.modelMaterial) b.model = Model::Load(g.members.front().renderer->model);
            b.material = g.members.front().renderer->material;
            item.mesh = &b.gpu;
            item.source = first.source;
            item.modelMaterial = first.modelMaterial;
            item.material = first.modelMaterial ? nullptr : &b.material;
            item.castShadows = first.castShadows;
            item.rooms = first.rooms;
            item.members = static_cast<int>(g.members.size());
            item.triangles = b.gpu.count / 3;
        }
    }

    // Lights: the shadowed spot first, then the nearest to the viewer; eight at most.
    // Lamps that light none of the rooms the cameras see are left out, so they take no
    // place from one that does.
    void GatherLights(int width, int height) {
        const Vec3 eye = f.cameras.empty() ? Vec3(0) : f.cameras.back()->GetTransform().Position();
        RoomMask seen = 0;
        bool outside = false;  // a camera out of the rooms: every lamp may show
        const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
        for (Camera* cam : f.cameras) {
            const RoomView view = SeeRooms(m.layout, cam->ProjectionMatrix(aspect) * cam->ViewMatrix(),
                                           cam->GetTransform().Position());
            seen |= view.seen;
            outside = outside || view.everything;
        }
        std::vector<Light*> lights;
        for (Light* l : world.FindObjectsOfType<Light>())
            if (l->Enabled() && l->intensity > 0) lights.push_back(l);
        if (QualitySettings::GetQualityLevel() > 0)
            for (Light* l : lights)
                if (l->type == LightType::Spot && l->shadows) {
                    f.shadowLight = l;
                    break;
                }
        auto score = [&](Light* l) {
            if (l == f.shadowLight) return -1e9f;
            if (l->type == LightType::Directional) return -1e8f;
            return Math::Distance(l->GetTransform().Position(), eye) - l->range;
        };
        std::stable_sort(lights.begin(), lights.end(), [&](Light* a, Light* b) { return score(a) < score(b); });
        for (Light* l : lights) {
            if (f.lightCount == MaxLights) break;
            const Transform& t = l->GetTransform();
            const RoomMask reach =
                l->type == LightType::Directional ? ~RoomMask(0) : RoomsLit(m.layout, t.Position(), std::max(l->range, 0.01f));
            // The outside joins every window; what a lamp lights of it through one is not
            // worth a place.
            if (!outside && !(reach & seen & ~Outside) && l != f.shadowLight) continue;
            const int i = f.lightCount++;
            f.posType[i] = Vec4(t.Position(), static_cast<float>(static_cast<int>(l->type)));
            f.dirRange[i] = Vec4(Math::Normalized(t.Forward()), std::max(l->range, 0.01f));
            f.color[i] = Linear(l->color) * l->intensity;
            const float outer = std::clamp(l->spotAngle, 1.f, 179.f) * 0.5f;
            const float inner = std::clamp(l->innerSpotAngle * 0.5f, 0.f, outer - 0.5f);
            f.spot[i] = Vec3(std::cos(outer * Math::Deg2Rad), std::cos(inner * Math::Deg2Rad), l == f.shadowLight ? 1.f : 0.f);
            f.halfAngle[i] = outer * Math::Deg2Rad;
            f.reach[i] = reach;
        }
    }

    // ---- cull ----

    // The items a view sees (only the shadow casters for a light's view), counted.
    // Inside a building only what the view sees through the openings of the room it is in.
    std::vector<DrawItem*> Cull(const Mat4& viewProj, const RoomView& rooms, bool castersOnly, PassStats& pass) {
        const Frustum frustum = Frustum::FromViewProj(viewProj);
        std::vector<DrawItem*> seen;
        for (DrawItem& d : f.items) {
            if (castersOnly && !d.castShadows) continue;
            if (frustum.Touches(d.bounds) && rooms.Shows(d.rooms, d.bounds, viewProj))
                seen.push_back(&d);
            else
                pass.culled += d.members;
        }
        return seen;
    }

    // Each object is lit only by the lights that reach it (range, a spot light's cone, and
    // the rooms it can shine into):
    // a software rasteriser pays per light per pixel.
    void AssignLights(DrawItem& d) {
        if (d.lightCount >= 0) return;
        d.lightCount = 0;
        for (int i = 0; i < f.lightCount && d.lightCount < MaxLights; ++i) {
            // Walls stop light: a lamp lights only the rooms it reaches through openings.
            if (d.rooms != 0 && !(d.rooms & f.reach[i])) continue;
            const int type = static_cast<int>(f.posType[i].w + 0.5f);
            const bool reaches = type == static_cast<int>(LightType::Directional) ||
                                 LightReaches(Vec3(f.posType[i]), Vec3(f.dirRange[i]), f.dirRange[i].w,
                                              type == static_cast<int>(LightType::Spot), f.halfAngle[i], d.bounds);
            if (reaches) d.lights[d.lightCount++] = i;
        }
    }

    // ---- passes ----

    // Depth only, each item through the depth program that matches its vertices; sorted so
    // that programs and meshes change as seldom as they can.
    void DepthPass(std::vector<DrawItem*> items, const Mat4& viewProj, bool faceByMirror, PassStats& pass) {
        std::sort(items.begin(), items.end(), [](const DrawItem* a, const DrawItem* b) {
            return std::make_tuple(a->joints >= 0, a->mesh) < std::make_tuple(b->joints >= 0, b->mesh);
        });
        for (Program* p : {&m.depth, &m.depthSkinned}) {
            glUseProgram(p->id);
            glUniformMatrix4fv((*p)["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
            p->placed = false;
        }
        const Program* current = nullptr;
        const GpuMesh* bound = nullptr;
        for (const DrawItem* d : items) {
            Program& p = d->joints >= 0 ? m.depthSkinned : m.depth;
            if (&p != current) glUseProgram(p.id);
            current = &p;
            p.Place(d->model, d->scale, false);
            if (d->joints >= 0)
                glUniformMatrix4fv(p["uJoints"], MaxJoints, GL_FALSE, glm::value_ptr(f.joints[static_cast<std::size_t>(d->joints)]));
            if (faceByMirror) glFrontFace(glm::determinant(glm::mat3(d->model)) < 0 ? GL_CCW : GL_CW);
            const bool twoSided = d->modelMaterial && d->modelMaterial->doubleSided;
            if (twoSided) glDisable(GL_CULL_FACE);
            if (d->mesh != bound) glBindVertexArray(d->mesh->vao);
            bound = d->mesh;
            glDrawElements(GL_TRIANGLES, d->mesh->count, GL_UNSIGNED_INT, nullptr);
            if (twoSided) glEnable(GL_CULL_FACE);
            ++pass.drawCalls;
            pass.objects += d->members;
            pass.triangles += d->triangles;
        }
        glFrontFace(GL_CW);
    }

    // The torch's shadow map: the casters inside its cone and range.
    void ShadowPass() {
        Light* light = f.shadowLight;
        if (!light) return;
        const int size = QualitySettings::GetQualityLevel() >= 2 ? 1024 : 512;
        m.EnsureShadowMap(size);
        const float fov = std::clamp(light->spotAngle, 1.f, 170.f);
        const Mat4 proj = glm::perspective(glm::radians(fov), 1.f, 0.05f, std::max(light->range, 0.1f));
        f.shadowViewProj = proj * LightView(light->GetTransform());
        const Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
        f.shadowMatrix = bias * f.shadowViewProj;
        f.shadowOn = true;
        const RoomView rooms = SeeRooms(m.layout, f.shadowViewProj, light->GetTransform().Position());
        const std::vector<DrawItem*> casters = Cull(f.shadowViewProj, rooms, true, stats.shadow);
        // The map is drawn again only when the light's view or a caster in it changed.
        std::uint64_t h = Mix(Mix(m.staticHash, static_cast<std::uint64_t>(size)), m.layoutHash);
        for (int i = 0; i < 16; ++i) h = Mix(h, Bits(glm::value_ptr(f.shadowViewProj)[i]));
        for (const DrawItem* d : casters) {
            h = Mix(h, reinterpret_cast<std::uintptr_t>(d->mesh));
            for (int i = 0; i < 16; ++i) h = Mix(h, Bits(glm::value_ptr(d->model)[i]));
            if (d->joints >= 0)
                for (int j = 0; j < MaxJoints; ++j)
                    for (int i = 0; i < 16; ++i)
                        h = Mix(h, Bits(glm::value_ptr(f.joints[static_cast<std::size_t>(d->joints + j)])[i]));
        }
        stats.shadows = true;
        if (h == m.shadowHash) {
            stats.shadowReused = true;
            return;
        }
        m.shadowHash = h;
        glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
        glViewport(0, 0, size, size);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        DepthPass(casters, f.shadowViewProj, false, stats.shadow);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // What every lit program needs once per camera pass; set when a program is first used
    // in the pass.
    void UseLit(Program& p, const Mat4& viewProj, const Vec3& eye, int w, int h) {
        glUseProgram(p.id);
        if (p.pass == m.pass) return;
        p.pass = m.pass;
        p.material = nullptr;
        p.lightSet = ~0ull;
        p.fog = -1;
        p.placed = false;
        const RenderSettings& s = f.settings;
        glUniformMatrix4fv(p["uShadowMatrix"], 1, GL_FALSE, glm::value_ptr(f.shadowMatrix));
        glUniform1i(p["uShadowMap"], 1);
        glUniform1i(p["uImage"], 0);
        glUniform1i(p["uNormalMap"], 2);
        glUniform1i(p["uMetalRoughMap"], 3);
        glUniform1i(p["uEmissionMap"], 4);
        glUniform3fv(p["uAmbientSky"], 1, glm::value_ptr(Linear(s.ambientSky) * s.ambientIntensity));
        glUniform3fv(p["uAmbientGround"], 1, glm::value_ptr(Linear(s.ambientGround) * s.ambientIntensity));
        glUniform1f(p["uExposure"], std::max(s.exposure, 0.f));
        glUniform1f(p["uGamma"], DisplayGamma::Get());
        glUniform1f(p["uVignette"], std::clamp(s.vignette, 0.f, 1.f));
        glUniform1f(p["uGrain"], std::max(s.grain, 0.f));
        glUniform1f(p["uTime"], static_cast<float>(world.GetTime().realTime));
        glUniform4f(p["uViewport"], 0, 0, static_cast<float>(w), static_cast<float>(h));
        glUniformMatrix4fv(p["uViewProj"], 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(p["uCameraPos"], 1, glm::value_ptr(eye));
    }

    // The shaded pass over the depth already laid: sorted by program, material and mesh,
    // each draw setting only what differs from the one before on that program.
    void LitPass(const std::vector<DrawItem*>& visible, const RoomView& rooms, const Mat4& viewProj, const Vec3& eye,
                 int w, int h) {
        struct Lit {
            DrawItem* d;
            Program* p;
            int maps;
        };
        std::vector<Lit> draws;
        draws.reserve(visible.size());
        for (DrawItem* d : visible) {
            AssignLights(*d);
            const bool shadowed = f.shadowOn && d->lightCount > 0 && d->lights[0] == 0;
            const ModelMaterial* mm = d->modelMaterial;
            const SurfacePattern pattern = mm ? SurfacePattern::None : d->material->pattern;
            const int maps = MapsOf(mm);
            if (Program* p = m.Lit(d->lightCount, shadowed, pattern, maps, d->joints >= 0)) draws.push_back({d, p, maps});
        }
        std::sort(draws.begin(), draws.end(), [](const Lit& a, const Lit& b) {
            return std::make_tuple(a.p->id, MaterialIdentity(*a.d), a.d->mesh) <
                   std::make_tuple(b.p->id, MaterialIdentity(*b.d), b.d->mesh);
        });
        {
            std::vector<std::pair<const Model*, int>> wanted;
            for (const Lit& draw : draws) {
                const ModelMaterial* mm = draw.d->modelMaterial;
                if (!mm || !draw.d->source) continue;
                if (draw.maps & BaseMap) wanted.emplace_back(draw.d->source, mm->baseColorImage * 2 + 1);
                if (draw.maps & NormalMap) wanted.emplace_back(draw.d->source, mm->normalImage * 2);
                if (draw.maps & MetalRoughMap) wanted.emplace_back(draw.d->source, mm->metallicRoughnessImage * 2);
                if (draw.maps & EmissionMap) wanted.emplace_back(draw.d->source, mm->emissionImage * 2 + 1);
            }
            m.DecodeModelImages(wanted);
        }
        ++m.pass;
        const GpuMesh* bound = nullptr;
        for (const Lit& draw : draws) {
            const DrawItem& d = *draw.d;
            Program& p = *draw.p;
            UseLit(p, viewProj, eye, w, h);
            std::uint64_t lightSet = static_cast<std::uint64_t>(d.lightCount);
            for (int k = 0; k < d.lightCount; ++k) lightSet = lightSet << 4 | static_cast<std::uint64_t>(d.lights[k]);
            if (d.lightCount > 0 && lightSet != p.lightSet) {
                Vec4 posType[MaxLights], dirRange[MaxLights];
                Vec3 color[MaxLights], spot[MaxLights];
                for (int k = 0; k < d.lightCount; ++k) {
                    posType[k] = f.posType[d.lights[k]];
                    dirRange[k] = f.dirRange[d.lights[k]];
                    color[k] = f.color[d.lights[k]];
                    spot[k] = f.spot[d.lights[k]];
                }
                glUniform4fv(p["uLightPosType"], d.lightCount, glm::value_ptr(posType[0]));
                glUniform4fv(p["uLightDirRange"], d.lightCount, glm::value_ptr(dirRange[0]));
                glUniform3fv(p["uLightColor"], d.lightCount, glm::value_ptr(color[0]));
                glUniform3fv(p["uLightSpot"], d.lightCount, glm::value_ptr(spot[0]));
            }
            p.lightSet = lightSet;
            // Outdoor fog on what stands outside alone, and on everything seen from outside.
            const int fog = rooms.everything || d.rooms == Outside ? 1 : 0;
            if (fog != p.fog) {
                p.fog = fog;
                const RenderSettings& s = f.settings;
                glUniform3fv(p["uFogColor"], 1, glm::value_ptr(Gamma(fog ? s.outdoorFogColor : s.fogColor)));
                glUniform1f(p["uFogDensity"], std::max(fog ? s.outdoorFogDensity : s.fogDensity, 0.f));
            }
            p.Place(d.model, d.scale, true);
            if (d.joints >= 0)
                glUniformMatrix4fv(p["uJoints"], MaxJoints, GL_FALSE, glm::value_ptr(f.joints[static_cast<std::size_t>(d.joints)]));
            const ModelMaterial* mm = d.modelMaterial;
            if (MaterialIdentity(d) != p.material) {
                p.material = MaterialIdentity(d);
                const Material mat = mm ? SurfaceOf(*mm) : *d.material;
                glUniform3fv(p["uColor"], 1, glm::value_ptr(Linear(mat.color)));
                glUniform3fv(p["uPatternColor"], 1, glm::value_ptr(Linear(mat.patternColor)));
                glUniform3fv(p["uEmission"], 1, glm::value_ptr(Linear(mat.emission) * mat.emissionIntensity));
                glUniform1f(p["uPatternScale"], mat.patternScale);
                glUniform1f(p["uSmoothness"], std::clamp(mat.smoothness, 0.f, 1.f));
                glUniform1f(p["uMetallic"], mm ? mm->metallic : 0.f);
                glActiveTexture(GL_TEXTURE0);
                if (draw.maps & BaseMap)
                    glBindTexture(GL_TEXTURE_2D, m.ModelImage(*d.source, mm->baseColorImage, true, m.whiteTexture));
                else
                    glBindTexture(GL_TEXTURE_2D, mat.pattern == SurfacePattern::Image ? m.Image(mat.image) : m.whiteTexture);
                if (draw.maps & NormalMap) {
                    glUniform1f(p["uNormalScale"], mm->normalScale);
                    glActiveTexture(GL_TEXTURE2);
                    glBindTexture(GL_TEXTURE_2D, m.ModelImage(*d.source, mm->normalImage, false, m.flatNormalTexture));
                }
                if (draw.maps & MetalRoughMap) {
                    glActiveTexture(GL_TEXTURE3);
                    glBindTexture(GL_TEXTURE_2D, m.ModelImage(*d.source, mm->metallicRoughnessImage, false, m.whiteTexture));
                }
                if (draw.maps & EmissionMap) {
                    glActiveTexture(GL_TEXTURE4);
                    glBindTexture(GL_TEXTURE_2D, m.ModelImage(*d.source, mm->emissionImage, true, m.whiteTexture));
                }
            }
            // A mirrored object (one negative scale) has its winding turned round.
            glFrontFace(glm::determinant(glm::mat3(d.model)) < 0 ? GL_CCW : GL_CW);
            // Double-sided model surfaces (leaves, cloth, thin panels) show both faces; the
            // shader turns the normal of a back face round.
            const bool twoSided = mm && mm->doubleSided;
            if (twoSided) glDisable(GL_CULL_FACE);
            if (d.mesh != bound) glBindVertexArray(d.mesh->vao);
            bound = d.mesh;
            glDrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
            if (twoSided) glEnable(GL_CULL_FACE);
            ++stats.lit.drawCalls;
            stats.litLights += d.lightCount;
            stats.lit.objects += d.members;
            stats.lit.triangles += d.triangles;
        }
        glFrontFace(GL_CW);
    }

    // Every camera, lowest depth first: what it sees, its depth, then its lit pass with
    // depth writes off, so each pixel is shaded once.
    void Cameras(GLuint target, int w, int h) {
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, w, h);
        if (f.cameras.empty()) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            return;
        }
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m.shadowTex);
        const float aspect = static_cast<float>(w) / static_cast<float>(std::max(h, 1));
        for (Camera* cam : f.cameras) {
            if (cam->clearFlags == CameraClearFlags::SolidColor) {
                glClearColor(cam->backgroundColor.r, cam->backgroundColor.g, cam->backgroundColor.b, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            } else if (cam->clearFlags == CameraClearFlags::DepthOnly) {
                glClear(GL_DEPTH_BUFFER_BIT);
            }
            const Mat4 viewProj = cam->ProjectionMatrix(aspect) * cam->ViewMatrix();
            const RoomView rooms = SeeRooms(m.layout, viewProj, cam->GetTransform().Position());
            const std::vector<DrawItem*> visible = Cull(viewProj, rooms, false, stats.depth);
            stats.lit.culled = stats.depth.culled;

            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            DepthPass(visible, viewProj, true, stats.depth);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_FALSE);
            LitPass(visible, rooms, viewProj, cam->GetTransform().Position(), w, h);
            glDepthMask(GL_TRUE);
            Particles(*cam, viewProj);
        }
        glBindVertexArray(0);
    }

    // The particle effects over what the camera's lit pass laid down.
    void Particles(const Camera& cam, const Mat4& viewProj) {
        const ParticleSimulation* simulation = world.GetSystem<ParticleSimulation>();
        if (!simulation) return;
        const Transform& t = cam.GetTransform();
        ParticleDraw::View view{viewProj, t.Position(), Math::Normalized(t.Right()), Math::Normalized(t.Up()),
                                Math::Normalized(t.Forward())};
        const RenderSettings& s = f.settings;
        const ParticleDraw::Look look{Gamma(s.fogColor), s.fogDensity, s.exposure};
        m.particles.Draw(simulation->Effects(), view, look, [this](const Vec3& at) { return LightAt(at); }, m.sprites,
                         stats.particles);
    }

    // The light that reaches a point from every side (ambient, and the frame's lights by
    // their range and cones, without shadows), for effects that are lit as a whole.
    Vec3 LightAt(const Vec3& at) const {
        const RenderSettings& s = f.settings;
        Vec3 light = (Linear(s.ambientSky) + Linear(s.ambientGround)) * 0.5f * s.ambientIntensity;
        for (int i = 0; i < f.lightCount; ++i) {
            const int type = static_cast<int>(f.posType[i].w + 0.5f);
            float att = 1;
            if (type != static_cast<int>(LightType::Directional)) {
                const Vec3 d = Vec3(f.posType[i]) - at;
                const float len = glm::length(d);
                const float r2 = len * len / (f.dirRange[i].w * f.dirRange[i].w);
                const float fade = std::clamp(1 - r2 * r2, 0.f, 1.f);
                att = fade * fade / (len * len + 1);
                if (type == static_cast<int>(LightType::Spot)) {
                    const float cd = glm::dot(-d / std::max(len, 1e-4f), Vec3(f.dirRange[i]));
                    att *= glm::smoothstep(f.spot[i].x, f.spot[i].y, cd);
                }
            }
            // Lit from one side and seen from any: about half a facing surface's light.
            light += f.color[i] * (att * 0.5f);
        }
        return light;
    }

    // The UI over the scene.
    void UiPass(Window& window, int w, int h) {
        window.BeginUiFrame();
        DrawUi(world, glm::vec2(static_cast<float>(w), static_cast<float>(h)), &m.sprites);
        window.EndUiFrame();
        if (const ImDrawData* ui = ImGui::GetDrawData()) {
            stats.ui.objects = ui->CmdListsCount;
            stats.ui.triangles = ui->TotalIdxCount / 3;
            for (int i = 0; i < ui->CmdListsCount; ++i) stats.ui.drawCalls += ui->CmdLists[i]->CmdBuffer.Size;
        }
    }

    // The screen captures asked for during the frame, read before the swap; a supersampled
    // one draws the cameras and the same UI again into a larger buffer.
    void Captures(int width, int height) {
        for (const CaptureRequest& request : ScreenCapture::TakeRequests()) {
            GLint maxSize = 4096;
            glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
            int n = std::clamp(request.superSize, 1, 8);
            while (n > 1 && (width * n > maxSize || height * n > maxSize)) --n;
            if (n != request.superSize)
                Log::Warning("Screen capture: supersampling {} lowered to {}", request.superSize, n);
            const int w = width * n, h = height * n;
            GLuint source = 0;
            if (n > 1) {
                if (!m.EnsureCapture(w, h)) {
                    Log::Error("Screen capture: cannot make a {}x{} frame buffer; {} not written", w, h, request.path);
                    continue;
                }
                // Counted once: the frame's figures are those of the window's picture.
                const RenderStats kept = stats;
                Cameras(m.captureFbo, w, h);
                stats = kept;
                if (ImDrawData* ui = ImGui::GetDrawData()) {
                    const ImVec2 scale = ui->FramebufferScale;
                    ui->FramebufferScale = ImVec2(scale.x * n, scale.y * n);
                    ImGui_ImplOpenGL3_RenderDrawData(ui);
                    ui->FramebufferScale = scale;
                }
                source = m.captureFbo;
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
            if (source == 0) glReadBuffer(GL_BACK);
            std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 3);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // GL's rows run bottom-up, PNG's top-down.
            stbi_flip_vertically_on_write(1);
            const bool written = stbi_write_png(request.path.c_str(), w, h, 3, pixels.data(), w * 3) != 0;
            stbi_flip_vertically_on_write(0);  // process-wide state of stb
            if (written)
                Log::Info("Screen capture: {} ({}x{})", request.path, w, h);
            else
                Log::Error("Screen capture: cannot write {}", request.path);
            if (n > 1) m.ReleaseCapture();  // a large buffer is not worth keeping between captures
        }
    }
};

void Renderer::RenderFrame(World& world, Window& window) {
    Impl& m = *impl_;
    const int width = window.DrawableWidth(), height = window.DrawableHeight();
    FrameScene f;
    f.settings = RenderSettings::FromScene(world.SceneSettings());
    f.cameras = CamerasInDrawOrder(world);
    stats_ = {};
    Frame steps{m, stats_, f, world};

    steps.Gather();
    steps.GatherLights(width, height);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view mirrors Z (the world looks along +Z, GL along -Z), which turns the outside
    // of our counter-clockwise triangles clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    steps.ShadowPass();
    steps.Cameras(0, width, height);
    stats_.lights = f.lightCount;
    stats_.cameras = static_cast<int>(f.cameras.size());
    stats_.drawCalls = stats_.shadow.drawCalls + stats_.depth.drawCalls + stats_.lit.drawCalls;
    steps.UiPass(window, width, height);
    steps.Captures(width, height);
}

}  // namespace engine
