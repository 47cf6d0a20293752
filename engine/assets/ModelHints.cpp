/*
 * Reads a node's extras into ImportHints, starting from the struct's defaults. Small lambdas each
 * handle one kind of value and share one pattern: an absent key changes nothing, a wrong kind is
 * logged through `wrong` and leaves the default, and a good value overwrites the field. Vectors
 * also pass through FromBlender on the way.
 */
#include "engine/assets/ModelHints.h"

#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"

#include <tiny_gltf.h>

namespace engine::ModelHints {

// For example (1, 2, 3) in Blender is (1, 3, -2) in glTF and (-1, 3, -2) here.
Vec3 FromBlender(const Vec3& v) {
    // Blender (x, y, z) is glTF (x, z, -y); the game mirrors glTF's X.
    return {-v.x, v.z, -v.y};
}

ImportHints Read(const tinygltf::Value& extras, const std::string& file, const std::string& node) {
    ImportHints h;
    if (!extras.IsObject()) return h;
    auto wrong = [&](const std::string& key, const char* expected) {
        Log::Warning("{}: {} hint \"{}\" must be {}; it is left out", file, node, key, expected);
    };
    // Blender keeps flags as true/false or as the integers 0 and 1.
    auto flag = [&](const std::string& key, bool& out) {
        if (!extras.Has(key)) return;
        const tinygltf::Value& v = extras.Get(key);
        if (v.IsBool()) out = v.Get<bool>();
        else if (v.IsInt() && (v.GetNumberAsInt() == 0 || v.GetNumberAsInt() == 1)) out = v.GetNumberAsInt() == 1;
        else wrong(key, "true or false");
    };
    // True only when a string was stored, so callers can go on to check its content.
    auto text = [&](const std::string& key, std::string& out) {
        if (!extras.Has(key)) return false;
        const tinygltf::Value& v = extras.Get(key);
        if (v.IsString()) {
            out = v.Get<std::string>();
            return true;
        }
        wrong(key, "a string");
        return false;
    };
    auto vector = [&](const std::string& key, Vec3& out, bool& has) {
        if (!extras.Has(key)) return;
        const tinygltf::Value& v = extras.Get(key);
        if (!v.IsArray() || v.ArrayLen() != 3) return wrong(key, "three numbers");
        // Collected apart from `out`, so a bad third element cannot leave a half-written vector
        // behind.
        Vec3 blender;
        for (int i = 0; i < 3; ++i) {
            if (!v.Get(i).IsNumber()) return wrong(key, "three numbers");
            blender[i] = static_cast<float>(v.Get(i).GetNumberAsDouble());
        }
        out = FromBlender(blender);
        has = true;
    };
    text("tag", h.tag);
    text("layer", h.layer);
    std::string collider;
    if (text("collider", collider)) {
        if (collider == "box") h.collider = ColliderHint::Box;
        else if (collider == "mesh") h.collider = ColliderHint::Mesh;
        else if (collider == "convex") h.collider = ColliderHint::Convex;
        else if (collider != "none") wrong("collider", "\"box\", \"mesh\", \"convex\" or \"none\"");
    }
    flag("trigger", h.trigger);
    flag("navStatic", h.navStatic);
    flag("static", h.isStatic);
    flag("active", h.active);
    // The text is stored before the name is checked, so a refused name has to be cleared again.
    if (text("template", h.templateName) && !Assets::IsPlainName(h.templateName)) {
        wrong("template", "a plain template name");
        h.templateName.clear();
    }
    vector("colliderSize", h.colliderSize, h.hasColliderSize);
    // FromBlender flips signs as well as swapping axes: a size of (2, 4, 1) arrives as (-2, 1, -4)
    // and ends as (2, 1, 4).
    h.colliderSize = glm::abs(h.colliderSize);  // a size has no direction
    vector("colliderCenter", h.colliderCenter, h.hasColliderCenter);
    return h;
}

}  // namespace engine::ModelHints
