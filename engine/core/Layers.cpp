/*
 * Keeps a table of 32 layer names and turns names into numbers and bit masks. The engine's names
 * are there from the first use; LoadNames adds the game's, so masks built from those names must be
 * made after it.
 */
#include "engine/core/Layers.h"

#include "engine/platform/Files.h"
#include "engine/platform/JsonRead.h"
#include "engine/platform/Log.h"

#include <array>
#include <charconv>

namespace engine::Layers {

namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[Default] = "Default";
        n[TransparentFX] = "TransparentFX";
        n[IgnoreRaycast] = "Ignore Raycast";
        n[Water] = "Water";
        n[UI] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

int NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this check an empty name would match slot 3.
    if (name.empty()) return -1;
    auto& names = Names();
    for (int i = 0; i < 32; ++i)
        if (names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return Names()[static_cast<std::size_t>(layer)];
}

std::uint32_t GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        // Unknown names add no bit and give no error. "Water" and "UI" are layers 4 and 5, so the
        // mask is 16 + 32 = 48.
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}

void LoadNames(const std::string& path) {
    std::string error;
    auto text = Files::ReadAll(path, &error);
    if (!text) return;  // no file: only the engine's layers
    ReadPlace at(path);
    auto json = ParseJson(*text, at);
    if (!json) return;
    if (!json->is_object()) {
        at.Fail("expected an object of layer numbers and names");
        return;
    }
    for (auto& [key, value] : json->items()) {
        FieldScope field(at, key);
        int layer = -1;
        auto res = std::from_chars(key.data(), key.data() + key.size(), layer);
        std::string name;
        // The end pointer check refuses keys with trailing text: "8a" parses as 8 but stops before
        // the "a". Numbers below 8 are refused so that a file cannot rename the engine's layers.
        if (res.ec != std::errc() || res.ptr != key.data() + key.size() || layer < 8 || layer > 31) {
            at.Fail("a layer must be a number from 8 to 31");
        } else if (ReadValue(value, name, at)) {
            if (name.empty()) at.Fail("a layer's name cannot be empty");
            else Names()[static_cast<std::size_t>(layer)] = std::move(name);
        }
    }
}

}  // namespace engine::Layers
