// Cost of the UI each frame: laying out a menu-sized tree, a frame of pointer handling with
// a finger down, frames of taps with look code asking where the finger is, and drawing it
// into ImGui's lists (no backend).
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/render/UiDraw.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

using namespace engine;

namespace {

// A canvas with `panels` panels of a button, a label and an icon each: 4 elements a panel.
void BuildMenu(World& world, int panels) {
    RegisterUiTypes();
    GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < panels; ++i) {
        GameObject* panel = world.CreateObject("Panel", &canvas->GetTransform());
        auto* rt = panel->AddComponent<RectTransform>();
        // The panels' anchor points fill a 10 by 10 grid at the cell centres: panel 37 gets (0.75,
        // 0.35). Up to 100 panels each have a cell of their own; panel 100 would land on panel 0
        // again.
        rt->anchorMin = rt->anchorMax = {(i % 10) / 10.0f + 0.05f, (i / 10 % 10) / 10.0f + 0.05f};
        rt->sizeDelta = {150, 80};
        panel->AddComponent<Image>()->color = {0.2f, 0.2f, 0.2f, 0.8f};
        GameObject* button = world.CreateObject("Button", &panel->GetTransform());
        button->AddComponent<RectTransform>()->sizeDelta = {120, 50};
        button->AddComponent<Image>();
        button->AddComponent<Button>();
        GameObject* label = world.CreateObject("Label", &button->GetTransform());
        auto* lrt = label->AddComponent<RectTransform>();
        // Anchors at opposite corners with no extra size stretch the label over its button.
        lrt->anchorMin = {0, 0};
        lrt->anchorMax = {1, 1};
        lrt->sizeDelta = {0, 0};
        auto* text = label->AddComponent<Text>();
        // The number makes each label's string different, and the colour tag gives every label
        // markup to deal with.
        text->text = "Level <color=#37e801>" + std::to_string(i) + "</color>";
        text->fontSize = 24;
        GameObject* icon = world.CreateObject("Icon", &panel->GetTransform());
        icon->AddComponent<RectTransform>()->sizeDelta = {20, 20};
        auto* image = icon->AddComponent<Image>();
        image->fillMethod = FillMethod::Radial360;
        image->SetFillAmount(0.6f);
    }
}

void BM_UiLayout(benchmark::State& state) {
    Log::SetConsole(false);
    World world;
    BuildMenu(world, static_cast<int>(state.range(0)));
    // One tick before the loop keeps the first frame's work out of the measurement.
    world.Tick(1.0f / 60);
    for (auto _ : state) benchmark::DoNotOptimize(UiLayout::Build(world, {1920, 1080}));
    // Four elements a panel plus the canvas: 25 panels give 101, 100 give 401.
    state.counters["elements"] = static_cast<double>(state.range(0) * 4 + 1);
}
BENCHMARK(BM_UiLayout)->Arg(25)->Arg(100)->Unit(benchmark::kMicrosecond);

// Each timed iteration is a whole world tick plus the touch write, so the result covers input and
// UI systems together.
void BM_UiPointerFrameWithAFingerDown(benchmark::State& state) {
    Log::SetConsole(false);
    World world;
    auto* input = world.AddSystem(std::make_unique<InputSystem>());
    world.AddSystem(std::make_unique<UiSystem>(world));
    BuildMenu(world, static_cast<int>(state.range(0)));
    world.Tick(1.0f / 60);
    // The press is handled by a tick of its own before the loop, so the measured frames hold
    // nothing but movement.
    input->State().SetTouch(0, {500, 300}, TouchPhase::Began);
    world.Tick(1.0f / 60);
    float x = 500;
    for (auto _ : state) {
        // The finger steps 3 units right each frame, from 500 up to 1502, and then jumps back to
        // 500, so its position changes every frame.
        x = x > 1500 ? 500 : x + 3;
        input->State().SetTouch(0, {x, 300}, TouchPhase::Moved);
        world.Tick(1.0f / 60);
    }
}
BENCHMARK(BM_UiPointerFrameWithAFingerDown)->Arg(25)->Arg(100)->Unit(benchmark::kMicrosecond);

// Taps on the first panel's button, a press one frame and the release the next, while look
// code asks twice a frame whether the finger is on the UI.
void BM_UiTapFrames(benchmark::State& state) {
    Log::SetConsole(false);
    World world;
    auto* input = world.AddSystem(std::make_unique<InputSystem>());
    auto* ui = world.AddSystem(std::make_unique<UiSystem>(world));
    BuildMenu(world, static_cast<int>(state.range(0)));
    world.Tick(1.0f / 60);
    // The first panel's anchor on a 1920 by 1080 screen: 0.05 * 1920 = 96 and 0.05 * 1080 = 54.
    const Vec2 button{96, 54};
    bool down = false;
    for (auto _ : state) {
        // An iteration is half a tap, so the reported time is for a frame and a full tap costs
        // two.
        down = !down;
        input->State().SetTouch(0, button, down ? TouchPhase::Began : TouchPhase::Ended);
        world.Tick(1.0f / 60);
        benchmark::DoNotOptimize(ui->IsPointerOverUi(button));
        // A second point, far from the tap, makes the two questions of a frame differ.
        benchmark::DoNotOptimize(ui->IsPointerOverUi(Vec2{1800, 1000}));
    }
}
BENCHMARK(BM_UiTapFrames)->Arg(25)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_UiDraw(benchmark::State& state) {
    Log::SetConsole(false);
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1920, 1080);
    // With no file name ImGui neither reads nor writes its window settings on disk.
    io.IniFilename = nullptr;
    LoadUiFonts();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Asking for the pixels builds the font atlas, which no backend is here to do before NewFrame.
    // The pixels themselves are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    {
        // The inner scope destroys the world while the ImGui context still exists.
        World world;
        BuildMenu(world, static_cast<int>(state.range(0)));
        world.Tick(1.0f / 60);
        for (auto _ : state) {
            // ImGui takes its frame time from here, as no platform backend fills it in.
            io.DeltaTime = 1.0f / 60;
            ImGui::NewFrame();
            DrawUi(world, {1920, 1080});
            ImGui::Render();
            benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
        }
    }
    ImGui::DestroyContext();
}
BENCHMARK(BM_UiDraw)->Arg(25)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
