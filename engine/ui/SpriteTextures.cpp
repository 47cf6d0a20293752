#include "engine/ui/SpriteTextures.h"

#include "engine/scene/Assets.h"

namespace engine {

std::optional<std::string> SpriteFile(const std::string& sprite) {
    if (sprite.empty() || sprite.front() == '.' || sprite.find_first_of("/\\") != std::string::npos ||
        sprite.find('\0') != std::string::npos)
        return std::nullopt;
    return Assets::Path("sprites/" + sprite + ".png");
}

}  // namespace engine
