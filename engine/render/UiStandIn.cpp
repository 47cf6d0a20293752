/*
 * Puts one faint line of text, the scene's name and the frame time in milliseconds, in the bottom
 * left corner. The pivot (0, 1) pins the window's lower left corner there, so it grows upwards.
 */
#include "engine/render/UiStandIn.h"

#include <imgui.h>

namespace engine {

void DrawUiStandIn(World& world, glm::vec2 screenSizePixels) {
    ImGui::SetNextWindowPos(ImVec2(8, screenSizePixels.y - 8), ImGuiCond_Always, ImVec2(0, 1));
    ImGui::SetNextWindowBgAlpha(0.0f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    const bool shown = ImGui::Begin("##standin", nullptr, flags);
    ImGui::PopStyleVar();
    if (shown)
        ImGui::TextColored(ImVec4(0.6f, 0.55f, 0.5f, 0.6f), "%s  %.1f ms", world.SceneName().c_str(),
                           1000.0f / std::max(ImGui::GetIO().Framerate, 1.0f));
    // ImGui needs End after every Begin, even one that returned false.
    ImGui::End();
}

}  // namespace engine
