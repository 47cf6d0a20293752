#pragma once
// Pictures as 8-bit RGBA pixels: the one place images are decoded (stb_image), for model
// textures, UI sprites and material images alike.
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // width * height * 4, top row first unless asked otherwise
};

enum class ImageRows { TopFirst, BottomFirst };

// False, with the reason in `error`, when the bytes are no picture we can read.
bool DecodeImage(const unsigned char* bytes, std::size_t size, RgbaImage& out, std::string& error,
                 ImageRows rows = ImageRows::TopFirst);
bool ReadImageFile(const std::string& path, RgbaImage& out, std::string& error, ImageRows rows = ImageRows::TopFirst);
// The size a picture claims, without decoding it.
bool ImageSize(const unsigned char* bytes, std::size_t size, int& width, int& height);

}  // namespace engine
