#include "velkora_editor/view/view.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app_framework/ecs/named_resource.hpp"
#include "velkora_editor/inspector/inspector.hpp"
#include "velkora_editor/style/editor_style.hpp"
#include "velkora_editor/style/imgui_style.hpp"
#include "velkora_editor/view/markers.hpp"

namespace velkora_editor::view {

std::string View::tab_title(std::string_view title, app_framework::ecs::Entity,
                            const app_framework::ecs::World&) const {
  return std::string(title);
}

void View::draw_raw(ViewDrawContext& ctx) const {
  const style::EditorStyle style = app_framework::ecs::named_resource<style::EditorStyle>(ctx.world);

  // The whole pane in the panel fill, plain.
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 available = ImGui::GetContentRegionAvail();
  ImGui::GetWindowDrawList()->AddRectFilled(min, ImVec2(min.x + available.x, min.y + available.y),
                                            ImGui::GetColorU32(ImGuiCol_ChildBg));

  // ImGui has one text colour for all widget states: the view palette's plain one.
  ImGui::PushStyleColor(ImGuiCol_Text, style::to_imgui(style.view_text_color));
  const float padding = std::clamp(std::round(style.panel_padding), -128.0f, 127.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding, padding));
  ImGui::PushID(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(ctx.view_id.get())));
  // A vertical scroll area filling the pane, its body inside the padding.
  if (ImGui::BeginChild("view_body", available, false, ImGuiWindowFlags_AlwaysUseWindowPadding)) {
    draw(ctx);
    inspector::draw_controls(ctx.identity.text(), ctx.world);
  }
  ImGui::EndChild();
  ImGui::PopID();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
}

}  // namespace velkora_editor::view

// The markers join the static type list here: every program with a view kind links this
// file (View's defaults), so no application misses them.
APP_FRAMEWORK_REFLECT_AT_LOAD(velkora_editor::view::ViewVisibility, register_component);
APP_FRAMEWORK_REFLECT_AT_LOAD(bool, register_type);
APP_FRAMEWORK_REFLECT_AT_LOAD(velkora_editor::view::ViewActive, register_component);
APP_FRAMEWORK_REFLECT_AT_LOAD(velkora_editor::view::ViewHovered, register_component);
APP_FRAMEWORK_REFLECT_AT_LOAD(velkora_editor::view::ViewInputOwner, register_component);
