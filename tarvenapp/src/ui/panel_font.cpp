/*
 * Looks up the editor font for body or heading text and keeps it pushed for the lifetime of a
 * scope object. If the resource or the font is missing nothing is pushed, and the destructor pops
 * only after a push, so ImGui's font stack stays balanced.
 */
#include "tarvenapp/ui/panel_font.hpp"

#include <imgui.h>

#include "velkora_editor/style/editor_fonts.hpp"

namespace tarvenapp::ui {

ImFont* panel_font(const app_framework::ecs::World& world, PanelText text) {
  const auto* fonts = world.get_resource<velkora_editor::style::EditorFonts>();
  if (fonts == nullptr) return nullptr;
  return text == PanelText::Body ? fonts->body : fonts->heading;
}

ScopedPanelFont::ScopedPanelFont(const app_framework::ecs::World& world, PanelText text) {
  if (ImFont* font = panel_font(world, text)) {
    ImGui::PushFont(font);
    pushed_ = true;
  }
}

ScopedPanelFont::~ScopedPanelFont() {
  if (pushed_) ImGui::PopFont();
}

}  // namespace tarvenapp::ui
