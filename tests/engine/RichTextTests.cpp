// The rich-text tags texts may hold, and what happens to the ones that are not tags.
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Channels come in as bytes and are divided by 255, so 0x80 gives 128 / 255, about 0.502, not
// exactly a half. Alpha defaults to fully opaque.
Color Rgb(int r, int g, int b, int a = 255) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

// The whole list of runs is compared, so order, boundaries, colour and the bold flag must all
// match. A run listed without a third value is expected not to be bold.
TEST(RichTextTest, SplitsTextIntoStyledRuns) {
    const Color base = Color::White();
    const Color green = Rgb(0x37, 0xe8, 0x01);
    const Color yellow = Rgb(255, 255, 0);
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    // Nested colours behave like a stack: in the a-to-e case, closing blue brings back red for
    // "d", and closing red brings back the base for "e". Neighbouring text of one style stays one
    // run, which is why the dropped italic tags leave a single run.
    const std::vector<Case> cases = {
        {"plain", {{"plain", base}}},
        {"FPS: <color=#37e801>60</color>", {{"FPS: ", base}, {"60", green}}},
        {"<color=#37E801>upper case hex</color>", {{"upper case hex", green}}},
        {"<color=yellow><b>No CrosshairPrefab was found.</b></color>", {{"No CrosshairPrefab was found.", yellow, true}}},
        {"<COLOR=Yellow>names in any case</COLOR>", {{"names in any case", yellow}}},
        {"<color=\"red\">quoted</color>", {{"quoted", Rgb(255, 0, 0)}}},
        {"<color=#f00>short</color> and <color=#ff000080>with alpha</color>",
         {{"short", Rgb(255, 0, 0)}, {" and ", base}, {"with alpha", Rgb(255, 0, 0, 0x80)}}},
        {"a<color=red>b<color=#0000ff>c</color>d</color>e",
         {{"a", base}, {"b", Rgb(255, 0, 0)}, {"c", Rgb(0, 0, 255)}, {"d", Rgb(255, 0, 0)}, {"e", base}}},
        {"<i>slanted</i> stays plain", {{"slanted stays plain", base}}},
        {"<color=red>left open", {{"left open", Rgb(255, 0, 0)}}},
        {"line one\n<color=red>two</color>", {{"line one\n", base}, {"two", Rgb(255, 0, 0)}}},
        // Not tags: shown as they are.
        {"a < b and c > d", {{"a < b and c > d", base}}},
        {"<color=#12345>bad hex</color>", {{"<color=#12345>bad hex</color>", base}}},
        {"<color=mauve>unknown name", {{"<color=mauve>unknown name", base}}},
        {"</color>closing with nothing open", {{"</color>closing with nothing open", base}}},
        {"<size=40>unknown tag</size>", {{"<size=40>unknown tag</size>", base}}},
        {"<color=red", {{"<color=red", base}}},
        {"<b>bold</b></b>", {{"bold", base, true}, {"</b>", base}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RichText::Parse(c.text, base), c.runs);
    }
}

// The tag's alpha is multiplied by the alpha of the base colour: 128 / 255 * 0.5 is about 0.251.
// Red, green and blue come from the tag alone.
TEST(RichTextTest, TagColoursFadeWithTheText) {
    const Color faded{1, 1, 1, 0.5f};
    EXPECT_EQ(RichText::Parse("a<color=#ff000080>b</color>", faded),
              (std::vector<TextRun>{{"a", faded}, {"b", {1, 0, 0, (0x80 / 255.0f) * 0.5f}}}));
}

// Strip must judge tags as Parse does: the unmatched closing tag and the colour with bad hex
// digits stay visible.
TEST(RichTextTest, StripLeavesTheVisibleText) {
    EXPECT_EQ(RichText::Strip("FPS: <color=#e80101>12</color>"), "FPS: 12");
    EXPECT_EQ(RichText::Strip("<b>x</b> </color> <color=#zzzzzz>y"), "x </color> <color=#zzzzzz>y");
}

}  // namespace
