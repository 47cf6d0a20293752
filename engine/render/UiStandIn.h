#pragma once
// Placeholder for the UI drawing until the ImGui drawer of the UI objects joins the
// renderer: the renderer calls this between ImGui::NewFrame and ImGui::Render.
#include "engine/core/World.h"

#include <glm/vec2.hpp>

namespace engine {

// Draws nothing of the scene's UI; it only shows a small frame-time readout in the
// corner so a window shows the overlay path works.
void DrawUiStandIn(World& world, glm::vec2 screenSizePixels);

}  // namespace engine
