#pragma once
// The rich-text tags the game writes into texts, split into runs of one style:
//
//   <color=#RRGGBB>, <color=#RRGGBBAA>, <color=#RGB>, <color=#RGBA>, <color=NAME> (also
//   quoted) ... </color>   nested; NAME is one of the usual colour names (red, yellow, ...)
//   <b> ... </b>           bold
//   <i> ... </i>           accepted and ignored (no italic face)
//
// Anything else that looks like a tag (unknown tags, bad colours, a closing tag with no
// matching opening one, a '<' without '>') is shown as the plain text it is. A tag left
// open runs to the end of the text.
#include "engine/math/Math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextRun {
    std::string text;
    Color color;
    bool bold = false;
    bool operator==(const TextRun&) const = default;
};

namespace RichText {

// Runs in order; neighbouring runs of the same style are merged. `base` is the colour
// outside any <color> tag; a tag's colour takes base's alpha times its own.
std::vector<TextRun> Parse(std::string_view text, const Color& base);
// The text without its tags.
std::string Strip(std::string_view text);
// "#RRGGBB", "#RRGGBBAA", "#RGB", "#RGBA" or a colour name (any case).
std::optional<Color> ParseColor(std::string_view value);

}  // namespace RichText
}  // namespace engine
