/*
 * Gives the UI a GL texture for a sprite name, loading the picture on the first request and
 * answering later ones from a map. Find goes from name to file path to decoded pixels to uploaded
 * texture, and stores an entry even when a step fails. A texture id of 0 marks such a failure,
 * which callers receive as nullopt. Find and the destructor both call GL, so the context must be
 * current.
 */
#include <epoxy/gl.h>

#include "engine/render/SpriteTextureCache.h"

#include "engine/assets/Image.h"
#include "engine/platform/Log.h"


#include <cstdint>

namespace engine {

SpriteTextureCache::~SpriteTextureCache() {
    for (auto& [name, entry] : entries_)
        if (entry.texture) glDeleteTextures(1, &entry.texture);
}

std::optional<SpriteTexture> SpriteTextureCache::Find(const std::string& sprite) {
    auto it = entries_.find(sprite);
    if (it == entries_.end()) {
        Entry entry;
        if (const std::optional<std::string> file = SpriteFile(sprite)) {
            // ImGui's texture coordinates start at the top row, as the file does: no flip.
            RgbaImage picture;
            std::string error;
            if (ReadImageFile(*file, picture, error)) {
                const int w = picture.width, h = picture.height;
                const unsigned char* pixels = picture.pixels.data();
                glGenTextures(1, &entry.texture);
                glBindTexture(GL_TEXTURE_2D, entry.texture);
                // RGBA rows are a multiple of 4 bytes long at any width (3 pixels make 12), so
                // this alignment matches tightly packed rows.
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
                glGenerateMipmap(GL_TEXTURE_2D);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                entry.width = w;
                entry.height = h;
            } else {
                Log::Error("Sprite '{}' cannot be read from {}: {}", sprite, *file, error);
            }
        } else {
            Log::Error("Sprite '{}' is not a plain name; it is drawn as a plain rectangle", sprite);
        }
        // Failures are stored as well, so a bad name does not reach the disk or the log again on
        // the next frame.
        it = entries_.emplace(sprite, entry).first;
    }
    const Entry& e = it->second;
    if (!e.texture) return std::nullopt;
    return SpriteTexture{reinterpret_cast<void*>(static_cast<std::intptr_t>(e.texture)), e.width, e.height};
}

}  // namespace engine
