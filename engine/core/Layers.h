#pragma once
// Named layers (0..31) for ray-cast and overlap masks. The engine's own layers are
// fixed; the game names the others in <assets>/settings/layers.json
// ({"8": "Player", "9": "Enemy"}).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine::Layers {

inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Water = 4;
inline constexpr int UI = 5;
inline constexpr std::uint32_t Everything = 0xFFFFFFFFu;
// Every layer but "Ignore Raycast": what a ray cast hits unless told otherwise.
inline constexpr std::uint32_t DefaultRaycastMask = ~(1u << IgnoreRaycast);

// -1 for an unknown name.
int NameToLayer(std::string_view name);
// Empty for an unnamed layer.
std::string LayerToName(int layer);
std::uint32_t GetMask(std::initializer_list<std::string_view> names);
// Reads the game's layer names from the settings file (done at start-up).
void LoadNames(const std::string& path);

}  // namespace engine::Layers
