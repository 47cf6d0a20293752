/*
 * Draws particle effects as instanced quads, one draw call for each effect that has something to
 * show. Init builds four shader variants and the vertex layout, and has to succeed before Draw
 * does anything. Draw turns the particles of an effect into instances, sorts them by depth, picks
 * the variant by sprite and blending, then refills one shared buffer and draws. The member vectors
 * are scratch space, cleared for each effect and kept to reuse their memory. GL state is changed
 * at the first effect drawn and set back after the last.
 */
#include <epoxy/gl.h>

#include "engine/render/ParticleDraw.h"

#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/platform/Log.h"
#include "engine/render/Shaders.h"
#include "engine/render/SpriteTextureCache.h"
#include "engine/render/Visibility.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace engine {

namespace {

// Returns 0 on failure, with the compiler's message in log and the shader object already deleted.
GLuint Build(GLenum kind, const std::string& source, std::string& log) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetShaderInfoLog(s, sizeof buffer, nullptr, buffer);
        log = buffer;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Program(bool textured, bool additive, std::string& log) {
    // GLSL wants #version ahead of everything but comments and blanks, so the two defines go
    // between it and the shared fragment source.
    const std::string fragment = std::string("#version 330 core\n#define TEXTURED ") + (textured ? "1" : "0") +
                                 "\n#define ADDITIVE " + (additive ? "1" : "0") + "\n" + Shaders::ParticleFragment;
    const GLuint v = Build(GL_VERTEX_SHADER, Shaders::ParticleVertex, log);
    const GLuint f = v ? Build(GL_FRAGMENT_SHADER, fragment, log) : 0;
    if (!f) {
        if (v) glDeleteShader(v);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The shaders are still attached, so this just marks them; GL frees them when the program is
    // deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetProgramInfoLog(p, sizeof buffer, nullptr, buffer);
        log = buffer;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace

ParticleDraw::~ParticleDraw() {
    for (GLuint p : programs_)
        if (p) glDeleteProgram(p);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool ParticleDraw::Init(std::string* error) {
    for (int k = 0; k < 4; ++k) {
        std::string log;
        // Bit 0 is textured, bit 1 additive, so k = 3 has both. Draw builds its index the same way
        // and must stay in step.
        programs_[k] = Program(k & 1, k & 2, log);
        // Returning here leaves vao_ at 0, which makes Draw do nothing, and the programs built so
        // far go in the destructor.
        if (!programs_[k]) {
            if (error) *error = "particle shader: " + log;
            return false;
        }
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    auto attribute = [](GLuint index, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(index);
        // Records the buffer bound at this moment, so vbo_ must be bound before. The divisor of 1
        // below moves on once per instance, so the four corners of a quad read the same values.
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offset));
        glVertexAttribDivisor(index, 1);
    };
    attribute(0, 4, offsetof(Instance, centreSize));
    attribute(1, 4, offsetof(Instance, color));
    attribute(2, 3, offsetof(Instance, streak));
    glBindVertexArray(0);
    return true;
}

void ParticleDraw::Draw(const std::vector<ParticleSystem*>& effects, const View& view, const Look& look,
                        const LightAt& lightAt, SpriteTextureCache& sprites, PassStats& pass) {
    if (effects.empty() || !vao_) return;
    const Frustum frustum = Frustum::FromViewProj(view.viewProj);
    // Stays false when all effects are empty, culled or faded out, and then no GL state is
    // touched.
    bool begun = false;
    for (const ParticleSystem* e : effects) {
        if (e->ParticleCount() == 0) continue;
        Aabb box;
        if (!e->WorldBounds(box.min, box.max)) continue;
        if (!frustum.Touches(box)) {
            ++pass.culled;
            continue;
        }
        // Each particle placed in the world, with its size and colour for its age.
        const Mat4 toWorld = e->SimulationToWorld();
        const bool local = e->simulationSpace == ParticleSpace::Local;
        const float stretch = std::clamp(e->velocityStretch, 0.f, 10.f);
        const std::vector<Particle>& particles = e->Particles();
        instances_.clear();
        order_.clear();
        for (const Particle& p : particles) {
            const float life = std::clamp(p.age / p.lifetime, 0.f, 1.f);
            const Color c = e->ColorAt(life);
            Instance in;
            // Local particles go through the matrix with w = 1, which includes the translation;
            // velocities below use w = 0, which leaves it out. World-space particles are taken as
            // they are.
            const Vec3 centre = local ? Vec3(toWorld * Vec4(p.position, 1)) : p.position;
            in.centreSize = Vec4(centre, p.size * e->SizeAt(life) * 0.5f);
            in.color = Vec4(p.color.r * c.r, p.color.g * c.g, p.color.b * c.b, p.color.a * c.a);
            in.streak = stretch > 0 ? (local ? Vec3(toWorld * Vec4(p.velocity, 0)) : p.velocity) * stretch : Vec3(0);
            // Skipped before order_ is filled, so the index stored there, the size of instances_
            // before the push, matches the instance added next.
            if (in.centreSize.w <= 0 || in.color.a <= 0) continue;
            // Depth along the view direction, not straight-line distance. With the eye at the
            // origin looking along +Z, a centre at z = 8 sorts before one at z = 3.
            order_.emplace_back(glm::dot(centre - view.eye, view.forward), static_cast<int>(instances_.size()));
            instances_.push_back(in);
        }
        if (instances_.empty()) continue;
        // Back to front, so alpha blending layers them as they stand.
        std::sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) {
            // std::sort does not keep equal elements in order, so the index breaks ties and
            // particles at equal depth do not swap places.
            return a.first > b.first || (a.first == b.first && a.second < b.second);
        });
        sorted_.clear();
        for (const auto& [depth, i] : order_) sorted_.push_back(instances_[static_cast<std::size_t>(i)]);
        const std::vector<Instance>& sorted = sorted_;

        if (!begun) {
            begun = true;
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glBindVertexArray(vao_);
            glBindBuffer(GL_ARRAY_BUFFER, vbo_);
            glActiveTexture(GL_TEXTURE0);
        }
        std::optional<SpriteTexture> sprite;
        if (e->HasSprite()) sprite = sprites.Find(e->texture);
        const bool additive = e->blend == ParticleBlend::Additive;
        // If the cache finds no sprite, bit 0 stays clear and the effect is drawn untextured.
        const GLuint program = programs_[(sprite ? 1 : 0) | (additive ? 2 : 0)];
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProj));
        glUniform3fv(glGetUniformLocation(program, "uCameraPos"), 1, glm::value_ptr(view.eye));
        glUniform3fv(glGetUniformLocation(program, "uRight"), 1, glm::value_ptr(view.right));
        glUniform3fv(glGetUniformLocation(program, "uUp"), 1, glm::value_ptr(view.up));
        glUniform1f(glGetUniformLocation(program, "uFogDensity"), std::max(look.fogDensity, 0.f));
        glUniform3fv(glGetUniformLocation(program, "uFogColor"), 1, glm::value_ptr(look.fogColor));
        // One sample at the centre of the box lights the whole effect. An unlit effect, or an
        // empty lightAt, sends -1 in each channel instead.
        const Vec3 light = e->lit && lightAt ? lightAt(box.Centre()) * std::max(look.exposure, 0.f) : Vec3(-1);
        glUniform3fv(glGetUniformLocation(program, "uLight"), 1, glm::value_ptr(light));
        if (sprite) {
            glUniform1i(glGetUniformLocation(program, "uSprite"), 0);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(sprite->id)));
        }
        // Additive blending ignores source alpha, so any fade must already be in the colour the
        // shader puts out. The other mode leaves the target's alpha unchanged.
        if (additive) glBlendFunc(GL_ONE, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        // The buffer grows to the largest effect and is refilled for each (orphaned first, so
        // the driver need not wait for the last draw).
        const std::size_t bytes = sorted.size() * sizeof(Instance);
        // At least doubles: from 100 instances, a need of 130 gives 200 and a need of 250 gives
        // 250.
        if (sorted.size() > capacity_) capacity_ = std::max(sorted.size(), capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sorted.data());
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(sorted.size()));
        ++pass.drawCalls;
        pass.objects += static_cast<int>(sorted.size());
        pass.triangles += static_cast<int>(sorted.size()) * 2;
    }
    if (begun) {
        glBindVertexArray(0);
        // Depth writes must come back on, since glClear obeys the mask and would leave the depth
        // buffer uncleared. These are fixed values, not the state found on entry.
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
    }
}

}  // namespace engine
