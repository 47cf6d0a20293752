#pragma once
#include <cstdint>

namespace Korvane {

// Where the banner sits on the screen.
enum class BannerAdPosition : std::int32_t { TOP = 0, BOTTOM = 1 };

}  // namespace Korvane
