/*
 * Builds a sprite's file path from its name, refusing names that are not plain.
 */
#include "engine/ui/SpriteTextures.h"

#include "engine/scene/Assets.h"

namespace engine {

std::optional<std::string> SpriteFile(const std::string& sprite) {
    if (!Assets::IsPlainName(sprite)) return std::nullopt;
    return Assets::Path("sprites/" + sprite + ".png");
}

}  // namespace engine
