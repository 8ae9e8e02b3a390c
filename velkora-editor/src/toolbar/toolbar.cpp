/*
 * Keeps toolbar items in groups and draws them as a vertical strip on the left of the editor.
 * EditorToolbarRegistry::draw sets the icon scale and item width, draw_groups gives each item its
 * ImGui ID scope, and the items can build their buttons with tool_button, which takes its size
 * from that item width.
 */
#include "velkora_editor/toolbar/toolbar.hpp"

#include <imgui.h>

#include <algorithm>

#include "app_framework/ecs/named_resource.hpp"
#include "velkora_editor/editor/region_window.hpp"
#include "velkora_editor/style/editor_style.hpp"
#include "velkora_editor/style/glyph_text.hpp"

namespace velkora_editor::toolbar {

namespace ecs = app_framework::ecs;
using app_framework::tiles::Rect;

namespace {

ImU32 color(style::Color32 c) { return IM_COL32(c.r, c.g, c.b, c.a); }

}  // namespace

bool EditorToolbarRegistry::contains(std::string_view id) const {
  return std::ranges::any_of(groups, [&](const EditorToolbarGroup& g) {
    return std::ranges::any_of(g.items, [&](const auto& item) { return item->id() == id; });
  });
}

// Appends to the group of the same name or opens a new one at the end, so insertion order decides
// the order on screen.
void EditorToolbarRegistry::insert(std::unique_ptr<const EditorToolbarItem> item) {
  const auto group = std::ranges::find(groups, item->group(), &EditorToolbarGroup::group);
  if (group != groups.end()) {
    group->items.push_back(std::move(item));
    return;
  }
  // The group name is read before the move below empties `item`.
  EditorToolbarGroup added{item->group(), {}};
  added.items.push_back(std::move(item));
  groups.push_back(std::move(added));
}

// Returns true when the restore button was clicked; the caller does the restoring. A hidden
// toolbar takes no space from `area`.
bool EditorToolbarRegistry::draw(Rect& area, ecs::World& world) const {
  if (!visible) return false;
  const style::EditorStyle style = ecs::named_resource<style::EditorStyle>(world);
  const float margin = style.toolbar_margin;
  const float width = style.toolbar_button_size + 2 * margin;
  const Rect strip{area.min, {std::min(area.min.x + width, area.max.x), area.max.y}};
  area.min.x = strip.max.x;

  editor::begin_region("##editor_toolbar", strip, ImVec2(margin, margin),
                       ImGui::GetColorU32(ImGuiCol_ChildBg));
  // Scales the font to the icon size: 24 over a font size of 16 gives 1.5.
  ImGui::SetWindowFontScale(style.toolbar_icon_size / ImGui::GetFont()->FontSize);
  ImGui::PushItemWidth(style.toolbar_button_size);
  draw_groups(world, groups);
  if (!groups.empty()) ImGui::Separator();
  const bool restore = tool_button(false, "↶");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Restore the initially loaded layout");
  ImGui::PopItemWidth();
  ImGui::End();

  const float x = strip.max.x - style.divider_width / 2;
  // Drawn on the foreground list, since the region's own window has already ended.
  ImGui::GetForegroundDrawList()->AddLine(ImVec2(x, strip.min.y), ImVec2(x, strip.max.y), color(style.divider_color),
                                          style.divider_width);
  return restore;
}

void draw_groups(ecs::World& world, const std::vector<EditorToolbarGroup>& groups) {
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) ImGui::Separator();
    for (const auto& item : groups[g].items) {
      ImGui::PushID("editor_toolbar_item");
      // Passing begin and end means the id needs no terminating null.
      ImGui::PushID(item->id().data(), item->id().data() + item->id().size());
      item->draw(world);
      ImGui::PopID();
      ImGui::PopID();
    }
  }
}

// Square, with its side taken from the current item width, so the caller must push one first. An
// unselected button gets a transparent background.
bool tool_button(bool selected, std::string_view glyph) {
  const float side = ImGui::CalcItemWidth();
  ImGui::PushStyleColor(ImGuiCol_Button, selected ? ImGui::GetColorU32(ImGuiCol_Header) : IM_COL32(0, 0, 0, 0));
  const bool clicked = ImGui::Button(style::glyph_text(glyph).c_str(), ImVec2(side, side));
  ImGui::PopStyleColor();
  return clicked;
}

bool just_pressed(const ecs::World& world, app_framework::input::KeyCode key) {
  using Keys = app_framework::input::ButtonInput<app_framework::input::KeyCode>;
  const Keys* keys = world.get_resource<Keys>();
  // A missing key resource is a fault rather than "not pressed".
  if (!keys) tarven_utils::fault(ecs::missing_resource_text<Keys>());
  return keys->just_pressed(key);
}

}  // namespace velkora_editor::toolbar
