#pragma once
// The UI's sprites as GL textures: each PNG decoded once when first drawn and
// kept (mipmapped, clamped at the edges) for the life of the GL context. A sprite that
// cannot be read is logged once and left to the drawer's plain rectangle.
#include "engine/ui/SpriteTextures.h"

#include <map>
#include <string>

namespace engine {

class SpriteTextureCache : public SpriteTextures {
public:
    SpriteTextureCache() = default;
    ~SpriteTextureCache() override;  // needs the GL context still current
    SpriteTextureCache(const SpriteTextureCache&) = delete;
    SpriteTextureCache& operator=(const SpriteTextureCache&) = delete;

    std::optional<SpriteTexture> Find(const std::string& sprite) override;

private:
    struct Entry {
        unsigned texture = 0;  // 0: could not be read
        int width = 0;
        int height = 0;
    };
    std::map<std::string, Entry> entries_;
};

}  // namespace engine
