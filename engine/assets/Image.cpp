/*
 * Decodes images with stb_image into 8-bit RGBA pixels in the row order asked for. ReadImageFile
 * loads a file's bytes and passes them to DecodeImage, while ImageSize gets the dimensions without
 * decoding the pixels. Each returns false on failure, and the first two also give a reason.
 */
#include "engine/assets/Image.h"

#include "engine/platform/Files.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

namespace engine {

namespace {
void FlipRows(RgbaImage& image) {
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    std::vector<unsigned char> tmp(row);
    // Swaps rows from the outside in, and an odd middle row stays put: with 5 rows, 0 swaps with 4
    // and 1 with 3.
    for (int y = 0; y < image.height / 2; ++y) {
        unsigned char* a = image.pixels.data() + static_cast<std::size_t>(y) * row;
        unsigned char* b = image.pixels.data() + static_cast<std::size_t>(image.height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}
}  // namespace

bool DecodeImage(const unsigned char* bytes, std::size_t size, RgbaImage& out, std::string& error, ImageRows rows) {
    // stb takes the length as an int, so a larger size would not survive the cast below.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        error = "too large";
        return false;
    }
    int w = 0, h = 0, n = 0;
    // Decoded top row first; stb's own flip switch is process-wide state, so we flip here.
    unsigned char* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 4);
    if (!pixels) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable";
        return false;
    }
    out.width = w;
    out.height = h;
    // Asking stb for 4 channels makes the buffer w * h * 4 bytes whatever n reports. The cast
    // comes first so the product is not computed in int.
    out.pixels.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    if (rows == ImageRows::BottomFirst) FlipRows(out);
    return true;
}

bool ReadImageFile(const std::string& path, RgbaImage& out, std::string& error, ImageRows rows) {
    std::string readError;
    const std::optional<std::string> bytes = Files::ReadAll(path, &readError);
    if (!bytes) {
        error = readError.empty() ? "cannot be read" : readError;
        return false;
    }
    return DecodeImage(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(), out, error, rows);
}

bool ImageSize(const unsigned char* bytes, std::size_t size, int& width, int& height) {
    if (size > static_cast<std::size_t>(INT_MAX)) return false;
    int n = 0;
    return stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &n) != 0;
}

}  // namespace engine
