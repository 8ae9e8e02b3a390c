/*
 * Draws the button at the right end of a tab bar and the popup behind it, which lists the
 * registered panels and, for a viewport, its toolbar entry. Each panel is offered as new, shown or
 * hidden, judged from the panes in the tree and the visibility of their entities. Picking one
 * changes no tile here: it queues commands in the workspace state, because the tree is being drawn
 * at that moment.
 */
#include <imgui.h>

#include "app_framework/ecs/named_resource.hpp"
#include "velkora_editor/style/editor_fonts.hpp"
#include "velkora_editor/style/imgui_style.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"
#include "velkora_editor/viewport/viewport_toolbar.hpp"
#include "velkora_editor/workspace/editor_tile_behavior.hpp"

namespace velkora_editor::workspace {

namespace ecs = app_framework::ecs;
namespace tiles = app_framework::tiles;

namespace {

/// The panes showing a view of `identity`.
std::vector<const ViewInstance*> panes_of(const WorkspaceTiles& tiles, const view::ViewIdentity& identity) {
  std::vector<const ViewInstance*> panes;
  for (const auto& [tile, _] : tiles)
    if (const ViewInstance* pane = tiles.get_pane(tile); pane && pane->identity == identity) panes.push_back(pane);
  return panes;
}

}  // namespace

AddPanelState add_panel_state(const WorkspaceTiles& tiles, const WorkspaceState& state, const ecs::World& world,
                              const add_panel::RegisteredAddPanelItem& item) {
  // An item that allows several panes is offered as new however many exist.
  if (item.allow_multiple) return AddPanelState::New;
  const std::vector<const ViewInstance*> panes = panes_of(tiles, item.identity);
  // Must come before all_of, which is true for an empty list and would report a missing panel as
  // hidden.
  if (panes.empty()) return AddPanelState::New;
  const bool all_hidden = std::ranges::all_of(panes, [&](const ViewInstance* pane) {
    // A pane without a live entity or a visibility component does not count as hidden. One hidden
    // and one visible pane together give Shown.
    const std::optional<ecs::Entity> entity = state.live_entity(pane->view, world);
    const auto* visibility = entity ? world.get<view::ViewVisibility>(*entity) : nullptr;
    return visibility && !visibility->visible;
  });
  return all_hidden ? AddPanelState::Hidden : AddPanelState::Shown;
}

void EditorTileBehavior::add_panel_ui(const WorkspaceTiles& tiles, TileId tabs) {
  // Copied: a factory may register nothing, but the queue must not see the list change.
  const std::vector<add_panel::RegisteredAddPanelItem> items =
      ecs::named_resource<add_panel::AddPanelRegistry>(world_).items;
  for (const add_panel::RegisteredAddPanelItem& item : items) {
    const AddPanelState entry = add_panel_state(tiles, state_, world_, item);
    // The id comes from the identity, so two items with the same title stay distinct. Both ends of
    // the text are passed, so it need not be null-terminated.
    ImGui::PushID(item.identity.text().data(), item.identity.text().data() + item.identity.text().size());
    const bool picked = ImGui::Selectable(item.title.c_str(), entry == AddPanelState::Shown);
    ImGui::PopID();
    if (!picked) continue;
    if (entry == AddPanelState::New) {
      // The factory runs only for a picked item, and its view goes to the tab container whose menu
      // is open.
      state_.pending_commands.push_back({ViewerCommand::AddToTabs{tabs, item.factory()}});
    } else {
      // All panes of the identity get the same value: Hidden shows every one, Shown hides every
      // one, including any already hidden.
      for (const ViewInstance* pane : panes_of(tiles, item.identity))
        state_.pending_commands.push_back({ViewerCommand::SetVisible{pane->view, entry == AddPanelState::Hidden}});
    }
    ImGui::CloseCurrentPopup();
  }
}

void EditorTileBehavior::pane_menu(const WorkspaceTiles& tiles, TileId tabs) {
  const tiles::Container* container = tiles.get_container(tabs);
  // The active tab may itself be a container; its first view then decides which menu appears.
  const std::optional<TileId> active = container && container->as_tabs() ? container->as_tabs()->active : std::nullopt;
  const ViewInstance* first = active ? first_view_instance_in_tile(tiles, *active) : nullptr;
  const std::optional<ecs::Entity> entity = first ? state_.live_entity(first->view, world_) : std::nullopt;
  const auto* toolbar = entity ? world_.get<viewport::ViewportToolbarVisibility>(*entity) : nullptr;
  // Without a toolbar to switch, the panel list is the whole menu instead of a submenu.
  if (!toolbar) return add_panel_ui(tiles, tabs);
  viewport::toolbar_visibility_menu_entry(*entity, toolbar->visible, world_);
  if (ImGui::BeginMenu("Add Panel")) {
    add_panel_ui(tiles, tabs);
    ImGui::EndMenu();
  }
}

float EditorTileBehavior::top_bar_right_ui(const WorkspaceTiles& tiles, TileId tabs, tiles::Rect bar) {
  // A square button at the bar's right end showing "…" as three dots of the icon size.
  const float side = bar.height();
  const ImVec2 min(bar.max.x - side, bar.min.y), max(bar.max.x, bar.max.y);
  ImGui::SetCursorScreenPos(min);
  ImGui::PushID("pane_menu");
  // ImGui asserts on an invisible button of size zero, so a collapsed bar still gets one pixel.
  const bool clicked = ImGui::InvisibleButton("button", ImVec2(std::max(side, 1.0f), std::max(side, 1.0f)));
  const bool hovered = ImGui::IsItemHovered();
  const style::EditorFonts* fonts = world_.get_resource<style::EditorFonts>();
  ImFont* font = fonts && fonts->proportional ? fonts->proportional : ImGui::GetFont();
  const float size = style_.pane_menu_icon_size;
  const ImVec2 text = font->CalcTextSizeA(size, FLT_MAX, 0.0f, "...");
  ImGui::GetWindowDrawList()->AddText(
      font, size, ImVec2((min.x + max.x - text.x) / 2, (min.y + max.y - text.y) / 2),
      style::to_imgui_u32(hovered ? style_.hovered_text_color : style_.text_color), "...");
  // OpenPopup and BeginPopup derive the popup's id from the id stack, so both have to stay inside
  // the same PushID scope.
  if (clicked) ImGui::OpenPopup("menu");
  // The pivot (1, 0) puts the popup's top right corner at the button's bottom right, so it grows
  // leftwards from there.
  ImGui::SetNextWindowPos(ImVec2(max.x, max.y), ImGuiCond_Appearing, ImVec2(1, 0));
  if (ImGui::BeginPopup("menu")) {
    pane_menu(tiles, tabs);
    ImGui::EndPopup();
  }
  ImGui::PopID();
  // The width taken from the bar's right end.
  return side;
}

}  // namespace velkora_editor::workspace
