/*
 * Supplies the tile tree with the editor's pane contents, tab appearance and reactions to clicks,
 * closing and dragging. It ties each pane to its entity through the workspace bindings and records
 * hover, activity and input ownership as components on that entity, which the tab colours then
 * read back. Panes whose entity has died are not drawn; retain_pane decides that they go. Changes
 * to hover, ownership or layout set changed_.
 */
#include "velkora_editor/workspace/editor_tile_behavior.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>

#include "app_framework/ecs/query.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/style/editor_fonts.hpp"
#include "velkora_editor/style/imgui_style.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/view/view_registry.hpp"

namespace velkora_editor::workspace {

namespace ecs = app_framework::ecs;
namespace tiles = app_framework::tiles;
using style::to_imgui_u32;

// Shows the tile being drawn beside the one the index holds, so that a mismatch between them can
// be seen.
std::string pane_debug_text(view::ViewId view, tiles::TileId actual, std::optional<tiles::TileId> mapped) {
  return fmt::format("ViewId: {} \u00b7 actual TileId: {} \u00b7 mapped TileId: {}", view, tiles::to_string(actual),
                     mapped ? tiles::to_string(*mapped) : std::string("None"));
}

namespace {

void error_label(const style::EditorStyle& style, const std::string& text) {
  ImGui::TextColored(style::to_imgui(style.error_color), "%s", text.c_str());
}

/// The debug line over the pane: yellow monospace text of size 12 on a black box 4 in
/// from the pane's corner, the text 4 right and 2 down inside it.
void paint_debug_overlay(const ecs::World& world, const std::string& text) {
  const style::EditorFonts* fonts = world.get_resource<style::EditorFonts>();
  // Falls back to ImGui's current font when the font resource or its monospace face is missing.
  ImFont* font = fonts && fonts->monospace ? fonts->monospace : ImGui::GetFont();
  constexpr float size = 12.0f;
  const ImVec2 corner = ImGui::GetWindowPos();
  const ImVec2 text_size = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str());
  const ImVec2 box_min(corner.x + 4, corner.y + 4);
  ImDrawList& draw = *ImGui::GetForegroundDrawList();
  // The box is 8 wider and 4 taller than the text, which leaves 4 at each side and 2 above and
  // below: text of 100 by 12 gets a box of 108 by 16.
  draw.AddRectFilled(box_min, ImVec2(box_min.x + text_size.x + 8, box_min.y + text_size.y + 4), IM_COL32_BLACK);
  draw.AddText(font, size, ImVec2(box_min.x + 4, box_min.y + 2), IM_COL32(255, 255, 0, 255), text.c_str());
}

// True only in the frame a button goes down, so moving onto a pane with a button already held does
// not count.
bool any_button_pressed() {
  for (int button = 0; button < ImGuiMouseButton_COUNT; ++button)
    if (ImGui::IsMouseClicked(button)) return true;
  return false;
}

}  // namespace

// Empty for a container tile as well as for a pane without a live entity, so callers need only one
// check.
std::optional<ecs::Entity> EditorTileBehavior::pane_entity(const WorkspaceTiles& tiles, TileId tile) const {
  const ViewInstance* pane = tiles.get_pane(tile);
  return pane ? state_.live_entity(pane->view, world_) : std::nullopt;
}

// Draws one pane after bringing its bookkeeping up to date. The index, activity, hover and input
// owner are settled before draw_view runs, so the view's own drawing sees this frame's markers.
tiles::UiResponse EditorTileBehavior::pane_ui(TileId tile, ViewInstance& pane) {
  const view::ViewId v = pane.view;
  // The tile being drawn is taken as the truth: a missing or outdated index entry is corrected
  // here.
  if (const auto mapped = state_.tile_index.find(v); mapped == state_.tile_index.end() || mapped->second != tile)
    state_.tile_index.insert_or_assign(v, tile);
  const auto binding = state_.bindings.find(v);
  // A view can be known without having an entity yet; it then gets an error text in place of
  // content.
  if (binding == state_.bindings.end() || !binding->second) {
    error_label(style_, fmt::format("ViewId `{}` is not materialized", v));
    return tiles::UiResponse::None;
  }
  const ecs::Entity e = *binding->second;
  if (!world_.is_alive(e)) {
    binding->second.reset();  // retention drops the pane
    return tiles::UiResponse::None;
  }
  if (!world_.has<view::ViewActive>(e)) world_.insert(e, view::ViewActive{});

  const ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  // Passing false turns clipping off, so the test covers the whole pane window, including places
  // where its own items or child windows lie under the mouse.
  const bool hovered = ImGui::IsMouseHoveringRect(min, ImVec2(min.x + size.x, min.y + size.y), false);
  // The marker is touched only when hover begins or ends, so changed_ is not set in frames where
  // the mouse merely stays on the pane.
  if (hovered && !world_.has<view::ViewHovered>(e)) {
    world_.insert(e, view::ViewHovered{});
    changed_ = true;
  } else if (!hovered && world_.remove<view::ViewHovered>(e)) {
    changed_ = true;
  }
  // Pressing any mouse button over a pane, not just the left one, hands it the input.
  if (hovered && any_button_pressed()) claim_input_owner(e);

  if (!world_.contains_resource<view::ViewRegistry>()) {
    error_label(style_, "View registry is unavailable");
    return tiles::UiResponse::None;
  }
  view::draw_view(world_, view::PaneDraw{pane.identity, v, e, window_, dragging_});

  if (const auto* debug = world_.get_resource<editor::EditorDebugOptions>(); debug && debug->debug) {
    // Looked up again because draw_view has had mutable access to the world in between; a missing
    // entry prints as None.
    const auto mapped = state_.tile_index.find(v);
    paint_debug_overlay(world_, pane_debug_text(v, tile,
                                                mapped == state_.tile_index.end() ? std::nullopt
                                                                                  : std::optional(mapped->second)));
  }
  return tiles::UiResponse::None;
}

std::string EditorTileBehavior::tab_title_for_pane(const ViewInstance& pane) {
  const std::optional<ecs::Entity> entity = state_.live_entity(pane.view, world_);
  // The registry can give a title only for a live entity, so the title stored in the pane serves
  // until then.
  if (!entity || !world_.contains_resource<view::ViewRegistry>()) return pane.title;
  return view::view_tab_title(world_, pane.title, pane.identity, *entity);
}

// Lays out and paints one tab, and reports what the mouse did to it. Items are submitted before
// painting because the colour of the close cross depends on this frame's hover.
tiles::TabResponse EditorTileBehavior::tab_ui(const WorkspaceTiles& tiles, TileId tile, tiles::TabState state,
                                              float height) {
  const std::string title = tab_title_for_tile(tiles, tile);
  const float spacing = style_.tab_title_spacing;
  constexpr float close_size = tiles::kCloseButtonSize;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 text_size = ImGui::CalcTextSize(title.c_str());
  // With text 60 wide, spacing 8, close padding 4 and, say, a close size of 16, the width is 60 +
  // 16 + 4 + 16 = 96. The text starts at 8, the close square spans 72 to 88, and the tab's own
  // item is 72 wide.
  const float width = text_size.x + 2 * spacing + (state.closable ? style_.tab_close_padding + close_size : 0.0f);
  height = std::max(height, 1.0f);  // ImGui refuses empty items
  const tiles::Rect rect{tiles::from_imgui(origin), {origin.x + width, origin.y + height}};
  const float middle = (rect.min.y + rect.max.y) / 2;
  // The close square sits right-aligned and centred in the tab shrunk by the spacing.
  const tiles::Rect close{{rect.max.x - spacing - close_size, middle - close_size / 2},
                          {rect.max.x - spacing, middle + close_size / 2}};

  // The tab's own item stops where the close button starts, so the two never overlap.
  tiles::TabResponse response;
  const float tab_width = state.closable ? close.min.x - rect.min.x : width;
  const bool pressed = ImGui::InvisibleButton("tab", ImVec2(std::max(tab_width, 1.0f), height),
                                              ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonMiddle);
  // The button reacts to the left and middle buttons alike, so the released button tells them
  // apart; a middle click is never also reported as a plain click.
  response.middle_clicked = pressed && ImGui::IsMouseReleased(ImGuiMouseButton_Middle);
  response.clicked = pressed && !response.middle_clicked;
  response.hovered = ImGui::IsItemHovered();
  response.dragged = ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left);
  if (response.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  bool close_hovered = false;
  if (state.closable) {
    ImGui::SetCursorScreenPos(tiles::to_imgui(close.min));
    response.close_clicked = ImGui::InvisibleButton("tab_close_btn", ImVec2(close_size, close_size));
    close_hovered = ImGui::IsItemHovered();
    if (close_hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Arrow);
    // The close button is a separate item, so without this the tab would stop counting as hovered
    // while the mouse is on it.
    response.hovered = response.hovered || close_hovered;
  }
  response.rect = rect;
  state.hovered = response.hovered;
  // A dragged or clipped tab skips only the painting; its items were submitted and its response is
  // complete.
  if (state.is_being_dragged || !ImGui::IsRectVisible(tiles::to_imgui(rect.min), tiles::to_imgui(rect.max)))
    return response;

  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddRectFilled(tiles::to_imgui(rect.min), tiles::to_imgui(rect.max), tab_bg_color(tiles, tile, state));
  // Also used for the cross while the close button is not hovered, so that the cross matches the
  // title.
  const ImU32 text_colour = tab_text_color(tiles, tile, state);
  draw.AddText(ImVec2(rect.min.x + spacing, middle - text_size.y / 2), text_colour, title.c_str());
  if (state.closable) {
    const float inset = 2.0f;
    const ImVec2 a(close.min.x + inset, close.min.y + inset), b(close.max.x - inset, close.max.y - inset);
    const ImU32 cross = close_hovered ? to_imgui_u32(style_.hovered_text_color) : text_colour;
    draw.AddLine(a, b, cross);
    draw.AddLine(ImVec2(a.x, b.y), ImVec2(b.x, a.y), cross);
  }
  return response;
}

// Stores hover and focus from a tab's response. is_hovered reads the stored tab, so the colours
// follow what was recorded here and not the response itself.
tiles::TabResponse EditorTileBehavior::on_tab_button(const WorkspaceTiles& tiles, TileId tile,
                                                     tiles::TabResponse response) {
  if (response.hovered) {
    if (state_.hovered_tab != tile) {
      state_.hovered_tab = tile;
      changed_ = true;
    }
  } else if (state_.hovered_tab == tile) {
    // Cleared only by the tab that holds the hover; other unhovered tabs must not erase it.
    state_.hovered_tab.reset();
    changed_ = true;
  }
  if (response.clicked)
    if (const ViewInstance* pane = tiles.get_pane(tile)) {
      // A view without an entity cannot own input, yet clicking its tab still makes it the current
      // view.
      if (const auto binding = state_.bindings.find(pane->view); binding != state_.bindings.end() && binding->second)
        claim_input_owner(*binding->second);
      state_.current_view = pane->view;
    }
  return response;
}

// Container tabs cannot be closed, nor can the last viewport.
bool EditorTileBehavior::is_tab_closable(const WorkspaceTiles& tiles, TileId tile) {
  return tiles.is_pane(tile) && !is_last_viewport(tiles, state_.bindings, world_, tile);
}

bool EditorTileBehavior::on_tab_close(const WorkspaceTiles& tiles, TileId tile) {
  const ViewInstance* pane = tiles.get_pane(tile);
  // The last-viewport rule is tested again here, so it holds even if this is called without asking
  // is_tab_closable.
  if (!pane || is_last_viewport(tiles, state_.bindings, world_, tile)) return false;
  // The entity is released before the pane's records are forgotten. The tile itself is not removed
  // here, since the tree is passed as const.
  state_.unbind_and_despawn(pane->view, world_);
  state_.forget_pane(*pane);
  return true;
}

// Keeps a pane only while its entity lives. Otherwise the stale binding is emptied and the pane's
// records are forgotten before it is given up.
bool EditorTileBehavior::retain_pane(const ViewInstance& pane) {
  if (state_.live_entity(pane.view, world_)) return true;
  if (const auto binding = state_.bindings.find(pane.view); binding != state_.bindings.end()) binding->second.reset();
  state_.forget_pane(pane);
  return false;
}

bool EditorTileBehavior::has_marker(const WorkspaceTiles& tiles, TileId tile) const {
  const std::optional<ecs::Entity> entity = pane_entity(tiles, tile);
  return entity && world_.has<view::ViewInputOwner>(*entity);
}

// A tab lights up when the mouse is over either the tab itself or the pane it belongs to.
bool EditorTileBehavior::is_hovered(const WorkspaceTiles& tiles, TileId tile) const {
  if (state_.hovered_tab == tile) return true;
  const std::optional<ecs::Entity> entity = pane_entity(tiles, tile);
  return entity && world_.has<view::ViewHovered>(*entity);
}

void EditorTileBehavior::claim_input_owner(ecs::Entity entity) {
  if (!world_.is_alive(entity)) return;
  // Every other owner loses the marker before the new one gets it, so at most one entity owns the
  // input afterwards.
  for (const ecs::Entity owner : ecs::query<ecs::Entity, ecs::With<view::ViewInputOwner>>(world_).entities())
    if (owner != entity) world_.remove<view::ViewInputOwner>(owner);
  if (!world_.has<view::ViewInputOwner>(entity)) world_.insert(entity, view::ViewInputOwner{});
  changed_ = true;
}

// The first match wins: input ownership, then hover, then whether the tab is active. An active tab
// that is hovered therefore takes the hover fill.
ImU32 EditorTileBehavior::tab_bg_color(const WorkspaceTiles& tiles, TileId tile, const tiles::TabState& state) {
  if (has_marker(tiles, tile)) return to_imgui_u32(style_.selection_bg_fill);
  if (is_hovered(tiles, tile)) return to_imgui_u32(style_.hovered_bg_fill);
  return to_imgui_u32(state.active ? style_.panel_fill : style_.window_fill);
}

ImU32 EditorTileBehavior::tab_text_color(const WorkspaceTiles& tiles, TileId tile, const tiles::TabState& state) {
  if (has_marker(tiles, tile)) return to_imgui_u32(style_.selection_stroke_color);
  // Active and hovered tabs share one text colour; only the background tells them apart.
  if (state.active || is_hovered(tiles, tile)) return to_imgui_u32(style_.hovered_text_color);
  return to_imgui_u32(style_.text_color);
}

ImU32 EditorTileBehavior::tab_bar_color() { return to_imgui_u32(style_.window_fill); }

tiles::Stroke EditorTileBehavior::resize_stroke(tiles::ResizeState state) {
  switch (state) {
    // Only the idle divider takes its width from the style; hovering and dragging use a fixed
    // width of 1.
    case tiles::ResizeState::Idle: return {style_.divider_width, to_imgui_u32(style_.divider_color)};
    case tiles::ResizeState::Hovering: return {1.0f, to_imgui_u32(style_.hovered_text_color)};
    case tiles::ResizeState::Dragging: return {1.0f, to_imgui_u32(style_.active_text_color)};
  }
  // Reached only for a value outside the listed states.
  return {};
}

ImU32 EditorTileBehavior::dragged_overlay_color() { return to_imgui_u32(style_.panel_fill); }

void EditorTileBehavior::on_edit(tiles::EditAction action) {
  changed_ = true;
  // Only raised here, never lowered; pane_ui passes the flag on to each view it draws.
  if (action == tiles::EditAction::TileDragged) dragging_ = true;
}

}  // namespace velkora_editor::workspace
