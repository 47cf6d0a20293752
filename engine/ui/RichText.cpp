/*
 * Splits marked-up text into runs of one colour and weight, or returns the text with its markup
 * removed. Parse and Strip both go through Walk, which looks for '<', asks ReadTag whether a known
 * tag starts there, and hands each stretch of plain text to a callback with the style in force.
 * Sharing that scan keeps the two agreed on what counts as markup. ParseColor reads the colour
 * values for ReadTag and can also be called on its own.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace engine::RichText {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Gives 0 to 15, or -1 for a character that is no hex digit, which ParseColor takes as a reason to
// reject the value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Color Rgba(int r, int g, int b, int a = 255) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

struct Named {
    const char* name;
    Color color;
};

// The names must be lower case, because ParseColor lowers its input and then compares exactly. The
// size must match the list: too few entries would leave null names for that comparison to read.
const std::array<Named, 22>& Names() {
    static const std::array<Named, 22> names = {{
        {"aqua", Rgba(0, 255, 255)},      {"black", Rgba(0, 0, 0)},         {"blue", Rgba(0, 0, 255)},
        {"brown", Rgba(165, 42, 42)},     {"cyan", Rgba(0, 255, 255)},      {"darkblue", Rgba(0, 0, 160)},
        {"fuchsia", Rgba(255, 0, 255)},   {"green", Rgba(0, 128, 0)},       {"grey", Rgba(128, 128, 128)},
        {"lightblue", Rgba(173, 216, 230)}, {"lime", Rgba(0, 255, 0)},      {"magenta", Rgba(255, 0, 255)},
        {"maroon", Rgba(128, 0, 0)},      {"navy", Rgba(0, 0, 128)},        {"olive", Rgba(128, 128, 0)},
        {"orange", Rgba(255, 165, 0)},    {"purple", Rgba(128, 0, 128)},    {"red", Rgba(255, 0, 0)},
        {"silver", Rgba(192, 192, 192)},  {"teal", Rgba(0, 128, 128)},      {"white", Rgba(255, 255, 255)},
        {"yellow", Rgba(255, 255, 0)},
    }};
    return names;
}

enum class TagKind { OpenColor, CloseColor, OpenBold, CloseBold, OpenItalic, CloseItalic };

struct Tag {
    TagKind kind;
    Color color{};
    std::size_t length;  // characters of the tag, '<' to '>'
};

// The tag starting at text[at] == '<', if it is one we know and it is well formed.
std::optional<Tag> ReadTag(std::string_view text, std::size_t at) {
    // For "<b>" at 0, close is 2, so inner is the one character "b" and length is 3.
    const std::size_t close = text.find('>', at + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view inner = text.substr(at + 1, close - at - 1);
    const std::size_t length = close - at + 1;
    const std::string lower = Lower(inner);
    if (lower == "/color") return Tag{TagKind::CloseColor, {}, length};
    if (lower == "b") return Tag{TagKind::OpenBold, {}, length};
    if (lower == "/b") return Tag{TagKind::CloseBold, {}, length};
    if (lower == "i") return Tag{TagKind::OpenItalic, {}, length};
    if (lower == "/i") return Tag{TagKind::CloseItalic, {}, length};
    if (lower.rfind("color=", 0) == 0) {
        std::string_view value = inner.substr(6);
        // The size check keeps a lone quote from counting as both ends, where size() - 2 would
        // wrap round.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // A colour that does not parse falls through to nullopt, so the whole tag is shown as
        // text.
        if (auto color = ParseColor(value)) return Tag{TagKind::OpenColor, *color, length};
    }
    return std::nullopt;
}

// Merging matters because Walk cuts at each accepted tag, even one that changes nothing here:
// "a<i>b</i>" arrives as "a", "b" and "", and ends up as the single run "ab".
void Append(std::vector<TextRun>& runs, std::string_view text, const Color& color, bool bold) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().color == color && runs.back().bold == bold) runs.back().text += text;
    else runs.push_back({std::string(text), color, bold});
}

template <class OnText>
void Walk(std::string_view text, const Color& base, OnText&& onText) {
    std::vector<Color> colors;
    // Depths rather than flags, so in "<b><b>x</b>y</b>" the y is still bold. The italic depth
    // only decides whether a "</i>" has something to close.
    int bold = 0;
    int italic = 0;
    std::size_t i = 0;
    std::size_t plainFrom = 0;
    auto flush = [&](std::size_t upTo) {
        onText(text.substr(plainFrom, upTo - plainFrom), colors.empty() ? base : colors.back(), bold > 0);
    };
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const std::optional<Tag> tag = ReadTag(text, i);
        // A closing tag with nothing open is not markup; show it.
        bool accepted = tag.has_value();
        if (tag) {
            switch (tag->kind) {
                case TagKind::CloseColor: accepted = !colors.empty(); break;
                case TagKind::CloseBold: accepted = bold > 0; break;
                case TagKind::CloseItalic: accepted = italic > 0; break;
                default: break;
            }
        }
        // Steps over the '<' alone and leaves plainFrom where it was, so the '<' stays in the
        // plain text and a tag right behind it is still found: in "<<b>" the second '<' opens
        // bold.
        if (!accepted) {
            ++i;
            continue;
        }
        // The text before the tag must go out before the switch changes the style it was written
        // in.
        flush(i);
        switch (tag->kind) {
            case TagKind::OpenColor: {
                // Fading the text fades its coloured words too.
                Color c = tag->color;
                // The factor is the base's alpha, not the enclosing tag's, so nested colours do
                // not fade twice: base 0.5 and a tag alpha of 0.5 give 0.25 at any depth.
                c.a *= base.a;
                colors.push_back(c);
                break;
            }
            case TagKind::CloseColor: colors.pop_back(); break;
            case TagKind::OpenBold: ++bold; break;
            case TagKind::CloseBold: --bold; break;
            case TagKind::OpenItalic: ++italic; break;
            case TagKind::CloseItalic: --italic; break;
        }
        i += tag->length;
        plainFrom = i;
    }
    flush(text.size());
}

}  // namespace

std::optional<Color> ParseColor(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        std::vector<int> digits;
        for (char c : hex) {
            const int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            digits.push_back(d);
        }
        if (digits.size() == 3 || digits.size() == 4) {
            // One digit stands for itself doubled: 8 gives 136, the same as 88, and f gives 255.
            auto channel = [&](std::size_t k) { return digits[k] * 17; };
            return Rgba(channel(0), channel(1), channel(2), digits.size() == 4 ? channel(3) : 255);
        }
        if (digits.size() == 6 || digits.size() == 8) {
            auto channel = [&](std::size_t k) { return digits[2 * k] * 16 + digits[2 * k + 1]; };
            return Rgba(channel(0), channel(1), channel(2), digits.size() == 8 ? channel(3) : 255);
        }
        return std::nullopt;
    }
    const std::string lower = Lower(value);
    for (const Named& n : Names())
        if (lower == n.name) return n.color;
    return std::nullopt;
}

std::vector<TextRun> Parse(std::string_view text, const Color& base) {
    std::vector<TextRun> runs;
    Walk(text, base, [&](std::string_view piece, const Color& color, bool bold) { Append(runs, piece, color, bold); });
    return runs;
}

std::string Strip(std::string_view text) {
    std::string out;
    // The base colour is a placeholder, since this callback ignores the style.
    Walk(text, Color::White(), [&](std::string_view piece, const Color&, bool) { out += piece; });
    return out;
}

}  // namespace engine::RichText
