#pragma once
// Where the UI drawer gets an Image's sprite as a texture. In a window the renderer's GL
// textures stand behind it (engine/render/SpriteTextureCache); headless runs draw nothing
// and load nothing. An Image whose sprite has no texture is drawn as the filled rectangle
// of its colour.
#include <optional>
#include <string>

namespace engine {

struct SpriteTexture {
    void* id = nullptr;  // what ImGui draws with (its ImTextureID)
    int width = 0;
    int height = 0;
};

class SpriteTextures {
public:
    virtual ~SpriteTextures() = default;
    // The named sprite's texture, or nothing when there is none (the source says why, once).
    virtual std::optional<SpriteTexture> Find(const std::string& sprite) = 0;
};

// The file a sprite is read from: assets/sprites/NAME.png. Nothing for a name that is not a
// plain name (empty, a path separator, a leading dot), so scene data cannot name other files.
std::optional<std::string> SpriteFile(const std::string& sprite);

}  // namespace engine
