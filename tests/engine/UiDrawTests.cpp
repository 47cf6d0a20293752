// What DrawUi hands ImGui, read back from the draw data of a frame run without any
// backend: rectangles where the layout puts them, tints, fades, text colours, fills.
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchScreenKeyboard.h"
#include "engine/render/UiDraw.h"
#include "engine/scene/Assets.h"
#include "engine/ui/SpriteTextures.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "support/UiFixtures.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>

using namespace engine;

namespace {

struct Vertex {
    float x, y;
    ImU32 col;
};

// The box around every vertex of one colour.
struct Box {
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    int count = 0;
};

class UiDrawTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        RegisterUiTypes();
        TouchScreenKeyboard::CloseAll();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(960, 540);
        io.IniFilename = nullptr;
        fontsLoaded_ = LoadUiFonts();
        unsigned char* pixels = nullptr;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &atlasWidth_, &atlasHeight_);
    }
    void TearDown() override {
        ImGui::DestroyContext();
        TouchScreenKeyboard::CloseAll();
        Log::SetConsole(true);
    }

    // One ImGui frame with the UI of `world`; the vertices of everything drawn.
    std::vector<Vertex> DrawFrame(World& world, Vec2 screen = {960, 540}, SpriteTextures* sprites = nullptr) {
        ImGui::GetIO().DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        DrawUi(world, screen, sprites);
        ImGui::Render();
        std::vector<Vertex> out;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l) {
            const ImDrawList* list = data->CmdLists[l];
            for (int i = 0; i < list->IdxBuffer.Size; ++i) {
                const ImDrawVert& v = list->VtxBuffer[list->IdxBuffer[i]];
                out.push_back({v.pos.x, v.pos.y, v.col});
            }
        }
        return out;
    }
    static Box BoxOf(const std::vector<Vertex>& vertices, ImU32 col) {
        Box b;
        for (const Vertex& v : vertices) {
            if (v.col != col) continue;
            b.minX = std::min(b.minX, v.x);
            b.minY = std::min(b.minY, v.y);
            b.maxX = std::max(b.maxX, v.x);
            b.maxY = std::max(b.maxY, v.y);
            ++b.count;
        }
        return b;
    }
    // Area covered by the triangles of one colour (vertices come in index order, three a triangle).
    static float AreaOf(const std::vector<Vertex>& v, ImU32 col) {
        float area = 0;
        for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
            if (v[i].col != col || v[i + 1].col != col || v[i + 2].col != col) continue;
            area += std::abs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) - (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) / 2;
        }
        return area;
    }
    static ImU32 Col(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }

    bool fontsLoaded_ = false;
    int atlasWidth_ = 0, atlasHeight_ = 0;
};

// Canvas (reference 1920 x 1080) > Panel (grey, stretched) > Play (button, bottom left)
// > Label (text).
struct Menu {
    Menu() {
        canvas = world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        panel = Element("Panel", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        panelImage = panel->AddComponent<Image>();
        panelImage->color = {0.5f, 0.5f, 0.5f, 1};
        play = Element("Play", panel, {0, 0}, {0, 0}, {200, 100}, {400, 200});
        playImage = play->AddComponent<Image>();
        playImage->color = {1, 0, 0, 1};
        button = play->AddComponent<Button>();
        label = Element("Label", play, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        text = label->AddComponent<Text>();
    }
    GameObject* Element(const char* name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 position,
                        Vec2 size) {
        return testing_support::RectObject(world, name, parent, anchorMin, anchorMax, position, size);
    }
    World world;
    GameObject *canvas, *panel, *play, *label;
    Image *panelImage, *playImage;
    Button* button;
    Text* text;
};

TEST_F(UiDrawTest, FontsComeFromDejaVuAndTheAtlasStaysSmall) {
    EXPECT_TRUE(fontsLoaded_);
    // ImGui's own font first, then three sizes of two faces.
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 7);
    EXPECT_LE(atlasWidth_ * atlasHeight_, 2048 * 2048);
}

TEST_F(UiDrawTest, MissingFontFilesFallBackToImGuisFont) {
    ImGui::DestroyContext();
    ImGui::CreateContext();
    ImGui::GetIO().DisplaySize = ImVec2(960, 540);
    LogCapture log;
    EXPECT_FALSE(LoadUiFonts("/nonexistent/Regular.ttf", "/nonexistent/Bold.ttf"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "UI font /nonexistent/Regular.ttf is missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "UI font /nonexistent/Bold.ttf is missing"));
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // Texts still draw, in the built-in font.
    Menu m;
    m.text->text = "<b>Play</b>";
    m.text->color = {0, 0, 1, 1};
    EXPECT_GT(BoxOf(DrawFrame(m.world), Col(0, 0, 255)).count, 0);
}

TEST_F(UiDrawTest, ImagesLandWhereTheLayoutPutsThemTintedByTheirButton) {
    Menu m;
    m.text->SetEnabled(false);
    // A 960 x 540 screen halves the reference: Play covers x 100..300, y 50..150 from the
    // bottom, so 390..490 from the top.
    std::vector<Vertex> v = DrawFrame(m.world);
    const Box panel = BoxOf(v, Col(128, 128, 128));
    EXPECT_FLOAT_EQ(panel.minX, 0);
    EXPECT_FLOAT_EQ(panel.maxX, 960);
    EXPECT_FLOAT_EQ(panel.minY, 0);
    EXPECT_FLOAT_EQ(panel.maxY, 540);
    const Box play = BoxOf(v, Col(255, 0, 0));
    ASSERT_GT(play.count, 0);
    EXPECT_FLOAT_EQ(play.minX, 100);
    EXPECT_FLOAT_EQ(play.maxX, 300);
    EXPECT_FLOAT_EQ(play.minY, 390);
    EXPECT_FLOAT_EQ(play.maxY, 490);

    // Not interactable: the disabled tint (0.78 grey, half alpha) times red.
    m.button->interactable = false;
    v = DrawFrame(m.world);
    EXPECT_EQ(BoxOf(v, Col(255, 0, 0)).count, 0);
    EXPECT_GT(BoxOf(v, Col(199, 0, 0, 128)).count, 0);

    // Held down by the mouse: the pressed tint.
    m.button->interactable = true;
    auto* input = m.world.AddSystem(std::make_unique<InputSystem>());
    auto* ui = m.world.AddSystem(std::make_unique<UiSystem>(m.world));
    DrawFrame(m.world);  // tells the UI system the screen size
    input->State().SetPointer({200, 100});
    input->State().SetMouseButton(0, true);
    ui->ProcessInput(input->State());
    v = DrawFrame(m.world);
    EXPECT_GT(BoxOf(v, Col(199, 0, 0)).count, 0);
}

TEST_F(UiDrawTest, GroupsFadeAndInactiveObjectsAreLeftOut) {
    Menu m;
    m.text->SetEnabled(false);
    m.panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    m.play->AddComponent<CanvasGroup>()->alpha = 0.5f;
    std::vector<Vertex> v = DrawFrame(m.world);
    EXPECT_GT(BoxOf(v, Col(128, 128, 128, 128)).count, 0);
    EXPECT_GT(BoxOf(v, Col(255, 0, 0, 64)).count, 0);

    m.play->SetActive(false);
    v = DrawFrame(m.world);
    EXPECT_EQ(BoxOf(v, Col(255, 0, 0, 64)).count, 0);
    m.canvas->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_TRUE(DrawFrame(m.world).empty());
}

TEST_F(UiDrawTest, TextTakesItsRichTextColoursInsideItsRectangle) {
    Menu m;
    m.playImage->SetEnabled(false);
    m.panelImage->SetEnabled(false);
    m.text->text = "FPS: <color=#37e801>60</color>";
    m.text->color = {1, 1, 1, 1};
    m.text->fontSize = 40;
    std::vector<Vertex> v = DrawFrame(m.world);
    const Box white = BoxOf(v, Col(255, 255, 255));
    const Box green = BoxOf(v, Col(0x37, 0xe8, 0x01));
    ASSERT_GT(white.count, 0);
    ASSERT_GT(green.count, 0);
    EXPECT_LT(white.maxX, green.minX + 1);  // "60" after "FPS: "
    // Centred in Play (x 100..300, y 390..490 from the top) at 20 pixels high.
    EXPECT_GT(white.minX, 100);
    EXPECT_LT(green.maxX, 300);
    EXPECT_NEAR((white.minX + green.maxX) / 2, 200, 3);
    EXPECT_GT(white.minY, 420);
    EXPECT_LT(white.maxY, 460);
    for (const Vertex& x : v) EXPECT_TRUE(x.col == Col(255, 255, 255) || x.col == Col(0x37, 0xe8, 0x01));

    // Upper left, and a line break puts the second line below the first.
    m.text->text = "One\n<color=red>two</color>";
    m.text->alignment = "UpperLeft";
    v = DrawFrame(m.world);
    const Box one = BoxOf(v, Col(255, 255, 255));
    const Box two = BoxOf(v, Col(255, 0, 0));
    EXPECT_NEAR(one.minX, 100, 3);
    EXPECT_NEAR(one.minY, 390, 6);
    EXPECT_GT(two.minY, one.maxY - 2);
}

TEST_F(UiDrawTest, FillAmountCutsTheImage) {
    Menu m;
    m.text->SetEnabled(false);
    m.panelImage->SetEnabled(false);
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        Box expected;  // only the extents
    };
    const std::vector<Case> cases = {
        {FillMethod::Horizontal, 0, 0.25f, {100, 390, 150, 490}},
        {FillMethod::Horizontal, 1, 0.25f, {250, 390, 300, 490}},
        {FillMethod::Vertical, 0, 0.5f, {100, 440, 300, 490}},
        {FillMethod::Vertical, 1, 0.5f, {100, 390, 300, 440}},
        // Clockwise from the bottom, a quarter: the bottom-left quarter of the box.
        {FillMethod::Radial360, 0, 0.25f, {100, 440, 200, 490}},
        {FillMethod::Radial360, 2, 0.5f, {200, 390, 300, 490}},  // from the top: the right half
        {FillMethod::Radial360, 3, 0.75f, {100, 390, 300, 490}},  // from the left, three quarters: all but one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " origin " << c.origin);
        m.playImage->fillMethod = c.method;
        m.playImage->fillOrigin = c.origin;
        m.playImage->SetFillAmount(c.amount);
        const std::vector<Vertex> v = DrawFrame(m.world);
        const Box b = BoxOf(v, Col(255, 0, 0));
        ASSERT_GT(b.count, 0);
        // Sweeps that end on an axis cover exactly their share of the 200 x 100 box.
        EXPECT_NEAR(AreaOf(v, Col(255, 0, 0)), c.amount * 200 * 100, 1);
        EXPECT_NEAR(b.minX, c.expected.minX, 0.01f);
        EXPECT_NEAR(b.minY, c.expected.minY, 0.01f);
        EXPECT_NEAR(b.maxX, c.expected.maxX, 0.01f);
        EXPECT_NEAR(b.maxY, c.expected.maxY, 0.01f);
    }
    m.playImage->SetFillAmount(0);
    EXPECT_EQ(BoxOf(DrawFrame(m.world), Col(255, 0, 0)).count, 0);
}

// Sprites by name, as the renderer's textures would be; it notes what was asked for.
struct FakeSprites : SpriteTextures {
    std::vector<std::string> asked;
    std::optional<SpriteTexture> Find(const std::string& sprite) override {
        asked.push_back(sprite);
        if (sprite != "Emblem") return std::nullopt;
        return SpriteTexture{reinterpret_cast<void*>(std::intptr_t{0x5107}), 64, 64};
    }
};

struct TexturedVertex {
    ImVec2 pos, uv;
    ImU32 col;
};

// The vertices ImGui draws with that texture, in index order.
std::vector<TexturedVertex> WithTexture(ImTextureID texture) {
    std::vector<TexturedVertex> out;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.TextureId != texture) continue;
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                const ImDrawVert& v = list->VtxBuffer[cmd.VtxOffset + list->IdxBuffer[cmd.IdxOffset + i]];
                out.push_back({v.pos, v.uv, v.col});
            }
        }
    }
    return out;
}

TEST_F(UiDrawTest, SpritesDrawTheirPictureTintedAndCutByTheFill) {
    Menu m;
    m.text->SetEnabled(false);
    m.panelImage->SetEnabled(false);
    m.button->SetEnabled(false);
    m.playImage->sprite = "Emblem";
    m.playImage->color = {1, 0.5f, 0.25f, 1};
    FakeSprites sprites;
    const ImTextureID emblem = reinterpret_cast<void*>(std::intptr_t{0x5107});
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        ImVec2 uvMin, uvMax;  // of the part shown
        float area;           // on screen: the box is 200 x 100 there
    };
    const std::vector<Case> cases = {
        {FillMethod::Horizontal, 0, 1, {0, 0}, {1, 1}, 20000},
        {FillMethod::Horizontal, 0, 0.25f, {0, 0}, {0.25f, 1}, 5000},
        {FillMethod::Horizontal, 1, 0.25f, {0.75f, 0}, {1, 1}, 5000},
        {FillMethod::Vertical, 0, 0.5f, {0, 0.5f}, {1, 1}, 10000},  // from the bottom: the picture's lower half
        {FillMethod::Vertical, 1, 0.5f, {0, 0}, {1, 0.5f}, 10000},
        {FillMethod::Radial360, 2, 0.5f, {0.5f, 0}, {1, 1}, 10000},  // from the top, clockwise: the right half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " origin " << c.origin << " " << c.amount);
        m.playImage->fillMethod = c.method;
        m.playImage->fillOrigin = c.origin;
        m.playImage->SetFillAmount(c.amount);
        DrawFrame(m.world, {960, 540}, &sprites);
        const std::vector<TexturedVertex> v = WithTexture(emblem);
        ASSERT_FALSE(v.empty());
        ImVec2 lo{FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX};
        float area = 0;
        for (std::size_t i = 0; i < v.size(); ++i) {
            EXPECT_EQ(v[i].col, Col(255, 128, 64)) << "tinted by the image's colour";
            lo = {std::min(lo.x, v[i].uv.x), std::min(lo.y, v[i].uv.y)};
            hi = {std::max(hi.x, v[i].uv.x), std::max(hi.y, v[i].uv.y)};
            // The picture lies on the whole box: a vertex's texture point follows its place.
            EXPECT_NEAR(v[i].uv.x, (v[i].pos.x - 100) / 200, 1e-4);
            EXPECT_NEAR(v[i].uv.y, (v[i].pos.y - 390) / 100, 1e-4);
            if (i % 3 == 2)
                area += std::abs((v[i - 1].pos.x - v[i - 2].pos.x) * (v[i].pos.y - v[i - 2].pos.y) -
                                 (v[i].pos.x - v[i - 2].pos.x) * (v[i - 1].pos.y - v[i - 2].pos.y)) / 2;
        }
        EXPECT_NEAR(lo.x, c.uvMin.x, 1e-4);
        EXPECT_NEAR(lo.y, c.uvMin.y, 1e-4);
        EXPECT_NEAR(hi.x, c.uvMax.x, 1e-4);
        EXPECT_NEAR(hi.y, c.uvMax.y, 1e-4);
        EXPECT_NEAR(area, c.area, 1);
        EXPECT_EQ(BoxOf(DrawFrame(m.world, {960, 540}, &sprites), Col(255, 128, 64)).count, static_cast<int>(v.size()))
            << "no plain rectangle under it";
    }

    // A sprite without a picture, or no source of pictures (headless), is the plain rectangle.
    m.playImage->SetFillAmount(1);
    m.playImage->sprite = "Missing";
    EXPECT_GT(BoxOf(DrawFrame(m.world, {960, 540}, &sprites), Col(255, 128, 64)).count, 0);
    EXPECT_TRUE(WithTexture(emblem).empty());
    sprites.asked.clear();
    m.playImage->sprite = "Emblem";
    EXPECT_GT(BoxOf(DrawFrame(m.world), Col(255, 128, 64)).count, 0);
    EXPECT_TRUE(WithTexture(emblem).empty());
    m.playImage->sprite.clear();
    DrawFrame(m.world, {960, 540}, &sprites);
    EXPECT_TRUE(sprites.asked.empty()) << "an image without a sprite asks for none";
}

TEST(SpriteFileTest, PlainNamesOnly) {
    EXPECT_EQ(SpriteFile("HagwenFace"), Assets::Path("sprites/HagwenFace.png"));
    for (const char* bad : {"", "../prefs", "a/b", "a\\b", ".hidden", "/etc/passwd"}) EXPECT_FALSE(SpriteFile(bad)) << bad;
}

TEST_F(UiDrawTest, LongTextWrapsAtTheRectangleWidth) {
    Menu m;
    m.playImage->SetEnabled(false);
    m.panelImage->SetEnabled(false);
    m.text->fontSize = 40;  // 20 pixels on this screen
    m.text->text = "You have entered in a wrong house.";
    m.text->alignment = "UpperLeft";
    m.play->GetComponent<RectTransform>()->sizeDelta = {1600, 200};  // 800 pixels wide
    const Box one = BoxOf(DrawFrame(m.world), Col(255, 255, 255));
    // The same words in a box 60 pixels wide: a line per word or two.
    m.play->GetComponent<RectTransform>()->sizeDelta = {120, 200};
    const Box narrow = BoxOf(DrawFrame(m.world), Col(255, 255, 255));
    EXPECT_LT(one.maxY - one.minY, 25);
    EXPECT_GT(one.maxX - one.minX, 250);
    EXPECT_GT(narrow.maxY - narrow.minY, 4 * 20);
    EXPECT_GE(narrow.minX, 100 - 1);
    EXPECT_LT(narrow.maxX, 100 + 80);  // only a word longer than the box ("entered") sticks out
}

TEST_F(UiDrawTest, OpenDropdownListDrawsItsRowsUnderTheBox) {
    Menu m;
    m.text->SetEnabled(false);
    m.panelImage->SetEnabled(false);
    auto* dropdown = m.play->AddComponent<Dropdown>();
    dropdown->options = {"Easy", "Normal"};
    m.play->GetComponent<RectTransform>()->anchoredPosition = {200, 600};  // Play at 100..300, 300..400 up
    auto* input = m.world.AddSystem(std::make_unique<InputSystem>());
    auto* ui = m.world.AddSystem(std::make_unique<UiSystem>(m.world));
    DrawFrame(m.world);
    const ImU32 listBack = ImGui::ColorConvertFloat4ToU32(ImVec4(0.96f, 0.96f, 0.96f, 1));
    EXPECT_EQ(BoxOf(DrawFrame(m.world), listBack).count, 0);
    for (bool down : {true, false}) {
        input->State().ClearFrame();
        input->State().SetPointer({200, 350});
        input->State().SetMouseButton(0, down);
        ui->ProcessInput(input->State());
    }
    ASSERT_EQ(ui->OpenDropdown(), dropdown);
    // The box is 140..240 from the top; its two rows of 100 pixels follow below it.
    const Box list = BoxOf(DrawFrame(m.world), listBack);
    ASSERT_GT(list.count, 0);
    EXPECT_FLOAT_EQ(list.minX, 100);
    EXPECT_FLOAT_EQ(list.maxX, 300);
    EXPECT_FLOAT_EQ(list.minY, 240);
    EXPECT_FLOAT_EQ(list.maxY, 440);
}

TEST_F(UiDrawTest, KeyboardPanelDrawsAcrossTheBottomOverTheUi) {
    Menu m;
    m.text->SetEnabled(false);
    auto keyboard = TouchScreenKeyboard::Open("");
    keyboard->Type("abc");
    const std::vector<Vertex> v = DrawFrame(m.world);
    // The panel's backdrop, drawn after the canvas.
    const ImU32 backdrop = ImGui::ColorConvertFloat4ToU32(ImVec4(0.12f, 0.12f, 0.14f, 0.96f));
    const Box panel = BoxOf(v, backdrop);
    ASSERT_GT(panel.count, 0);
    EXPECT_FLOAT_EQ(panel.minX, 0);
    EXPECT_FLOAT_EQ(panel.maxX, 960);
    EXPECT_FLOAT_EQ(panel.maxY, 540);
    EXPECT_NEAR(panel.minY, 540 - 540 * 0.22f, 0.5f);
    std::size_t lastCanvas = 0, firstPanel = v.size();
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i].col == Col(255, 0, 0)) lastCanvas = i;
        if (v[i].col == backdrop) firstPanel = std::min(firstPanel, i);
    }
    EXPECT_LT(lastCanvas, firstPanel);
}

}  // namespace
