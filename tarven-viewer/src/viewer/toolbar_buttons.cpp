/*
 * Draws the help button and, on a click, opens the web guide, logging a warning when that fails.
 */
#include "tarven_viewer/viewer/toolbar_buttons.hpp"

#include <imgui.h>

#include "log_target.hpp"
#include "tarven_log/log.hpp"
#include "tarven_viewer/viewer/web_viewer_guide.hpp"

namespace tarven_viewer::viewer {

void ViewerToolbarButtons::draw(app_framework::ecs::World&) const {
  const bool clicked = velkora_editor::toolbar::tool_button(false, "❓");
  // Refers to the last item drawn, so it has to come directly after the button.
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Open guide");
  if (!clicked) return;
  if (auto opened = open_web_viewer_guide(); !opened)
    TARVEN_LOG_WARN(kTarget, "Failed to open web viewer guide: {}", opened.error().message());
}

}  // namespace tarven_viewer::viewer
