/*
 * Holds the GLSL text that draws lit meshes, depth alone and particles. Texts without a version
 * line need one put in front at build time, followed by their defines. Lit and depth vertex
 * shaders compute gl_Position by the same steps, joint array size included, so a change to one
 * must be made in the other. The lit fragment shader works in linear light up to the tone curve
 * and its square root; fog, player gamma, vignette and grain then follow in display space, in that
 * order. Particles repeat the same tone curve and fog formula, which must stay alike for them to
 * match the surfaces around them.
 */
#include "engine/render/Shaders.h"

namespace engine::Shaders {

// SKINNED (0 or 1) is defined in front of it, after the version line.
const char* const LitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aTangent;
// The object's own frame for its patterns: the position and normal again for a mesh of one
// object (uObjectScale scales it), carried per vertex for merged static geometry.
layout(location = 6) in vec3 aPatternPos;
layout(location = 7) in vec3 aPatternNormal;
#if SKINNED
layout(location = 4) in uvec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uJoints[48];  // joint space to the mesh's object space
#endif

uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec3 uObjectScale;

out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vTangent;      // world space, w the bitangent's sign
out vec3 vPatternPos;   // object space, scaled: patterns keep their size on stretched boxes
out vec3 vPatternNormal;
out vec2 vUv;
out vec4 vShadowPos;
invariant gl_Position;  // the depth pre-pass must give the very same depths

void main() {
    vec4 local = vec4(aPosition, 1.0);
    vec3 normal = aNormal;
    vec3 tangent = aTangent.xyz;
#if SKINNED
    mat4 skin = aWeights.x * uJoints[aJoints.x] + aWeights.y * uJoints[aJoints.y] +
                aWeights.z * uJoints[aJoints.z] + aWeights.w * uJoints[aJoints.w];
    local = skin * local;
    normal = mat3(skin) * normal;
    tangent = mat3(skin) * tangent;
#endif
    vec4 world = uModel * local;
    vWorldPos = world.xyz;
    vNormal = normalize(uNormalMatrix * normal);
    vTangent = vec4(mat3(uModel) * tangent, aTangent.w);
#if SKINNED
    vPatternPos = local.xyz * uObjectScale;
    vPatternNormal = normal;
#else
    vPatternPos = aPatternPos * uObjectScale;
    vPatternNormal = aPatternNormal;
#endif
    vUv = aUv;
    vShadowPos = uShadowMatrix * world;
    gl_Position = uViewProj * world;
}
)";

// Compiled once per light count, shadow case, pattern and texture set: LIGHT_COUNT,
// SHADOWED, PATTERN (0 none, 1 wood, 2 planks, 3 wallpaper, 4 tiles, 5 noise, 6 image) and
// BASE_MAP, NORMAL_MAP, METAL_ROUGH_MAP, EMISSION_MAP (0 or 1: a model material's
// textures) are defined in front of it. A software rasteriser runs a loop with a uniform bound many times slower
// than an unrolled one, and flattens branches, so every pattern would be paid for.
const char* const LitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vTangent;
in vec3 vPatternPos;
in vec3 vPatternNormal;
in vec2 vUv;
in vec4 vShadowPos;

out vec4 fragColor;

const int MaxLights = LIGHT_COUNT > 0 ? LIGHT_COUNT : 1;
uniform vec4 uLightPosType[MaxLights];   // xyz position, w: 0 directional, 1 point, 2 spot
uniform vec4 uLightDirRange[MaxLights];  // xyz direction the light shines along, w range
uniform vec3 uLightColor[MaxLights];     // linear colour times intensity
uniform vec3 uLightSpot[MaxLights];      // cos outer, cos inner
// With SHADOWED 1, light 0 is the spot light of the shadow map.

uniform sampler2DShadow uShadowMap;

uniform vec3 uColor;         // linear
uniform vec3 uPatternColor;  // linear
uniform vec3 uEmission;      // linear, times intensity
uniform float uPatternScale;
uniform float uSmoothness;
uniform float uMetallic;
uniform sampler2D uImage;       // the Image pattern's picture, or a model's base colour (sRGB)
uniform sampler2D uNormalMap;   // tangent space, linear
uniform float uNormalScale;
uniform sampler2D uMetalRoughMap;  // roughness in G, metalness in B, linear
uniform sampler2D uEmissionMap;    // sRGB

uniform vec3 uCameraPos;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;      // display space: fog meets the clear colour exactly
uniform float uFogDensity;
uniform float uExposure;
uniform float uGamma;  // the player's brightness; 1 costs nothing
uniform float uVignette;
uniform float uGrain;
uniform float uTime;
uniform vec4 uViewport;      // x, y, width, height in pixels

// Hashes without sin(): a software rasteriser pays dearly for transcendental functions.
float Hash(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}
float Hash1(float n) {
    n = fract(n * 0.1031);
    n *= n + 33.33;
    n *= n + n;
    return fract(n);
}

float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}

float Fbm(vec2 p) {
    float v = 0.0, a = 0.5;
    for (int i = 0; i < 2; ++i) { v += a * Noise(p); p *= 2.03; a *= 0.5; }
    return v;
}

// Pattern coordinates on the face the normal points out of (box mapping).
vec2 PatternUv() {
    vec3 n = abs(vPatternNormal);
    vec2 uv;
    if (n.y >= n.x && n.y >= n.z) uv = vPatternPos.xz;
    else if (n.x >= n.z) uv = vPatternPos.zy;
    else uv = vPatternPos.xy;
    return uv * uPatternScale;
}

float WoodGrain(vec2 uv) {
    // Long fibres along u, bent by noise, with darker growth lines.
    float bend = Noise(vec2(uv.x * 0.6, uv.y * 6.0)) * 1.5;
    float lines = fract((uv.y + bend * 0.25) * 9.0);
    return 0.55 * smoothstep(0.0, 0.8, lines) * smoothstep(1.0, 0.8, lines) + 0.45 * Noise(vec2(uv.x * 2.0, uv.y * 40.0));
}

vec3 Albedo() {
    vec3 base = uColor;
    // The texture is sRGB: the sampler hands back linear colour.
    if (BASE_MAP == 1) base *= texture(uImage, vUv).rgb;
    if (PATTERN == 0) return base;
    vec2 uv = PatternUv();
    if (PATTERN == 1) {
        return mix(base, uPatternColor, WoodGrain(uv));
    }
    if (PATTERN == 2) {
        // Floor boards 0.2 wide, each a different length offset and tint.
        float row = floor(uv.y / 0.2);
        float along = uv.x + Hash1(row) * 3.0;
        float board = floor(along / 1.6);
        float id = row * 17.0 + board;
        vec3 tint = base * (0.75 + 0.45 * Hash1(id));
        vec3 c = mix(tint, uPatternColor, WoodGrain(vec2(along, uv.y + Hash1(id + 3.0))) * 0.7);
        float gv = fract(uv.y / 0.2), gu = fract(along / 1.6);
        float gap = min(smoothstep(0.0, 0.04, gv) * smoothstep(1.0, 0.96, gv), smoothstep(0.0, 0.01, gu) * smoothstep(1.0, 0.99, gu));
        return c * mix(0.25, 1.0, gap);
    }
    if (PATTERN == 3) {
        // Old wallpaper: stripes, a faint repeating motif, stains lower down.
        float stripe = smoothstep(0.45, 0.5, abs(fract(uv.x * 2.5) - 0.5));
        vec2 cell = fract(uv * vec2(5.0, 5.0)) - 0.5;
        float motif = 1.0 - smoothstep(0.12, 0.16, abs(cell.x) + abs(cell.y));
        vec3 c = mix(base, uPatternColor, max(stripe * 0.8, motif * 0.6));
        float stain = Noise(uv * 1.7) * smoothstep(1.2, 0.0, vPatternPos.y + 1.0);
        return c * (0.85 + 0.25 * Noise(uv * 6.0)) * (1.0 - 0.4 * stain);
    }
    if (PATTERN == 4) {
        vec2 cell = floor(uv * 4.0);
        vec2 f = fract(uv * 4.0);
        float grout = min(min(f.x, 1.0 - f.x), min(f.y, 1.0 - f.y));
        vec3 tile = base * (0.85 + 0.3 * Hash(cell)) * (0.9 + 0.1 * Noise(uv * 30.0));
        return mix(uPatternColor, tile, smoothstep(0.02, 0.05, grout));
    }
    if (PATTERN == 5) {
        return mix(base, uPatternColor, Fbm(uv * 3.0));
    }
    vec3 texel = texture(uImage, vUv * uPatternScale).rgb;
    return base * texel * texel;
}

float ShadowFactor() {
    vec3 p = vShadowPos.xyz / vShadowPos.w;
    if (vShadowPos.w <= 0.0 || p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    // One filtered lookup: the linear filter compares four texels and blends them.
    return texture(uShadowMap, p);
}

vec3 Tonemap(vec3 x) {
    // Filmic curve (Narkowicz's ACES fit): deep blacks, soft highlights on the lamps.
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

vec3 SurfaceNormal() {
    vec3 n = normalize(vNormal);
    if (NORMAL_MAP == 1) {
        vec3 t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
        vec3 b = cross(n, t) * vTangent.w;
        vec3 m = texture(uNormalMap, vUv).xyz * 2.0 - 1.0;
        m.xy *= uNormalScale;
        n = normalize(t * m.x + b * m.y + n * m.z);
    }
    return gl_FrontFacing ? n : -n;
}

void main() {
    vec3 n = SurfaceNormal();
    vec3 toEye = uCameraPos - vWorldPos;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 1e-4);
    vec3 albedo = Albedo();

    vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 specular = vec3(0.0);
    float smoothness = uSmoothness;
    float metallic = uMetallic;
    if (METAL_ROUGH_MAP == 1) {
        vec2 mr = texture(uMetalRoughMap, vUv).gb;
        smoothness = 1.0 - (1.0 - uSmoothness) * mr.x;
        metallic *= mr.y;
    }
    float shininess = mix(8.0, 96.0, smoothness);
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        vec3 l;
        float att = 1.0;
        int type = int(uLightPosType[i].w + 0.5);
        if (type == 0) {
            l = -uLightDirRange[i].xyz;
        } else {
            vec3 d = uLightPosType[i].xyz - vWorldPos;
            float len = length(d);
            l = d / max(len, 1e-4);
            float range = uLightDirRange[i].w;
            float r2 = len * len / (range * range);
            float fade = clamp(1.0 - r2 * r2, 0.0, 1.0);
            att = fade * fade / (len * len + 1.0);
            if (type == 2) {
                float cd = dot(-l, uLightDirRange[i].xyz);
                att *= smoothstep(uLightSpot[i].x, uLightSpot[i].y, cd);
                if (SHADOWED == 1 && i == 0 && att > 0.0) att *= ShadowFactor();
            }
        }
        float ndl = max(dot(n, l), 0.0);
        if (ndl <= 0.0 || att <= 0.0) continue;
        vec3 c = uLightColor[i] * att;
        light += c * ndl;
        vec3 h = normalize(l + v);
        // Schlick's rational stand-in for pow(): the software rasteriser has no cheap pow.
        float nh = max(dot(n, h), 0.0);
        specular += c * (nh / (shininess - shininess * nh + nh)) * smoothness * ndl;
    }
    // Metals tint their highlights and have little diffuse light of their own.
    specular *= mix(vec3(1.0), albedo * 2.0, metallic);
    albedo *= 1.0 - 0.8 * metallic;
    vec3 emission = uEmission;
    if (EMISSION_MAP == 1) emission *= texture(uEmissionMap, vUv).rgb;
    vec3 hdr = (albedo * light + specular * 0.5 + emission) * uExposure;
    vec3 col = sqrt(Tonemap(hdr));  // gamma 2.0: close to sRGB, and cheap

    float fog = 1.0 - exp(-(uFogDensity * dist) * (uFogDensity * dist));
    col = mix(col, uFogColor, clamp(fog, 0.0, 1.0));
    if (uGamma != 1.0) col = pow(col, vec3(1.0 / uGamma));

    vec2 sp = (gl_FragCoord.xy - uViewport.xy) / uViewport.zw - 0.5;
    col *= 1.0 - uVignette * smoothstep(0.25, 0.85, length(sp * vec2(1.2, 1.0)));
    col += (Hash(gl_FragCoord.xy + fract(uTime) * 91.7) - 0.5) * uGrain;
    fragColor = vec4(col, 1.0);
}
)";

// SKINNED is defined in front of it, as for the lit vertex shader, whose positions it
// must match exactly.
const char* const DepthVertex = R"(
layout(location = 0) in vec3 aPosition;
#if SKINNED
layout(location = 4) in uvec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uJoints[48];
#endif
uniform mat4 uModel;
uniform mat4 uViewProj;
invariant gl_Position;
void main() {
    vec4 local = vec4(aPosition, 1.0);
#if SKINNED
    mat4 skin = aWeights.x * uJoints[aJoints.x] + aWeights.y * uJoints[aJoints.y] +
                aWeights.z * uJoints[aJoints.z] + aWeights.w * uJoints[aJoints.w];
    local = skin * local;
#endif
    vec4 world = uModel * local;
    gl_Position = uViewProj * world;
}
)";

// Empty because the depth value is written without any help from the shader, and there is no
// colour to output. It reads no inputs, matching DepthVertex, which passes on nothing but the
// position. With no discard and no alpha test, every triangle drawn with it counts as solid over
// its whole area; a cut-out material would need its texture coordinates passed through and tested
// here. It has its own version line since it has no variants, so nothing may be put in front of
// it.
const char* const DepthFragment = R"(#version 330 core
void main() {}
)";

// Particles: one instance a particle, the quad's four corners from gl_VertexID (a strip).
const char* const ParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 aCentreSize;  // world centre, half size
layout(location = 1) in vec4 aColor;       // display space, alpha
layout(location = 2) in vec3 aStreak;      // tail to head in the world; zero: a round quad
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uFogDensity;
out vec2 vCorner;
out vec4 vColor;
out float vFog;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    float h = aCentreSize.w;
    vec3 centre = aCentreSize.xyz;
    vec3 pos;
    float len = length(aStreak);
    if (len > 1e-4) {
        // Along the streak, and across it as wide as the particle, turned to the camera.
        vec3 axis = aStreak / len;
        vec3 side = cross(axis, uCameraPos - centre);
        float s = length(side);
        side = s > 1e-5 ? side / s : uRight;
        vec3 mid = centre - aStreak * 0.5;
        pos = mid + axis * (c.y * (len * 0.5 + h)) + side * (c.x * h);
    } else {
        pos = centre + (uRight * c.x + uUp * c.y) * h;
    }
    vCorner = c;
    vColor = aColor;
    float d = length(uCameraPos - pos) * uFogDensity;
    vFog = clamp(1.0 - exp(-d * d), 0.0, 1.0);
    gl_Position = uViewProj * vec4(pos, 1.0);
}
)";

// TEXTURED (0 or 1) and ADDITIVE (0 or 1) are defined in front of it.
const char* const ParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in float vFog;
uniform sampler2D uSprite;
uniform vec3 uFogColor;
uniform vec3 uLight;  // lit effects: the light where they are, times exposure; else negative
out vec4 fragColor;
vec3 Tonemap(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
void main() {
    vec4 c = vColor;
#if TEXTURED
    c *= texture(uSprite, vec2(vCorner.x, -vCorner.y) * 0.5 + 0.5);
#else
    // A soft round spot: full in the middle, nothing at the rim.
    float r2 = dot(vCorner, vCorner);
    if (r2 >= 1.0) discard;
    float k = 1.0 - r2;
    c.a *= k * k;
#endif
    if (uLight.x >= 0.0) c.rgb = sqrt(Tonemap(c.rgb * c.rgb * uLight));
#if ADDITIVE
    fragColor = vec4(c.rgb * c.a * (1.0 - vFog), 1.0);
#else
    fragColor = vec4(mix(c.rgb, uFogColor, vFog), c.a);
#endif
}
)";

}  // namespace engine::Shaders
