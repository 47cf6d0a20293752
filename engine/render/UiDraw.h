#pragma once
// Drawing the UI of the live scene through Dear ImGui. The renderer owns the ImGui context,
// its backends and the frame; it calls, in this order:
//
//   after ImGui::CreateContext(), before the GL backend builds the font texture:
//       engine::LoadUiFonts();
//   every frame, between ImGui::NewFrame() and ImGui::Render():
//       engine::DrawUi(world, screenSizePixels);
//
// DrawUi only adds shapes and text to ImGui's background draw list (under any ImGui window
// the renderer may show, over the 3D scene). screenSizePixels is the size the UI is laid
// out for, the one pointer positions are measured in; it is mapped onto io.DisplaySize, so
// the two may differ (a high-density display). It also tells the world's UiSystem that
// size, so what the pointer hits is what is drawn.
#include "engine/core/World.h"
#include "engine/ui/SpriteTextures.h"

#include <string>

namespace engine {

// Adds DejaVu Sans (regular and bold, at a few sizes) to the current ImGui context's font
// atlas. A missing font file is logged as a warning and ImGui's own font is used for that
// face. False when no DejaVu face could be added (or there is no ImGui context).
bool LoadUiFonts();
// The same from other font files.
bool LoadUiFonts(const std::string& regularPath, const std::string& boldPath);

// Canvases by sorting order: images (colour or sprite tinted by it, fill, button tints),
// texts (rich-text colours, bold), sliders, dropdowns and their open list, then the
// text-entry panel on top. Sprites come from `sprites`; without it images are plain.
void DrawUi(World& world, Vec2 screenSizePixels, SpriteTextures* sprites = nullptr);

}  // namespace engine
