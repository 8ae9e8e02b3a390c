#pragma once

// The tile tree's GUI over ImGui. Each frame it tidies the tree (the behaviour's
// simplifications, then garbage collection with its pane retention), lays the visible
// tiles out in the area and draws them: a tab container as its bar and its active child,
// a linear container as its children with a splitter in each gap, a grid as its cells,
// a pane as a child region the behaviour fills (it has no background of its own, so a
// pane may leave what lies under the GUI showing). A tab dragged out of its bar (or a pane
// whose UI starts a drag) drops into a tab bar at the pointer's place or beside a pane
// whose edge the pointer is near, with a preview while it moves. Every edit reaches the
// behaviour's edit hook.
//
//   ImGui::Begin("Workspace", nullptr, flags);   // with zero window padding
//   tiles::ui(tree, behavior);                   // fills the content region
//   ImGui::End();

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <imgui.h>

#include "app_framework/tiles/behavior.hpp"
#include "app_framework/tiles/drag_paint.hpp"
#include "app_framework/tiles/drop_target.hpp"
#include "app_framework/tiles/linear_layout.hpp"
#include "app_framework/tiles/splitter.hpp"
#include "app_framework/tiles/tree.hpp"

namespace app_framework::tiles {

namespace detail {

inline const void* imgui_id(TileId id) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(id.value)); }

template <class Pane>
class TreeUi {
public:
  TreeUi(Tree<Pane>& tree, Behavior<Pane>& behavior) : tree_(tree), tiles_(tree.tiles), behavior_(behavior) {}

  void show(Rect area) {
    tree_.simplify(behavior_.simplification_options());
    tree_.gc([this](TileId, const Pane& pane) { return behavior_.retain_pane(pane); });
    if (tree_.dragged_tile && !tiles_.contains(*tree_.dragged_tile)) tree_.dragged_tile.reset();
    tree_.active_tiles.clear();
    ImGui::PushID(tree_.id.c_str());
    if (const std::optional<TileId> root = tree_.root_tile()) show_tile(*root, area);
    finish_drag();
    ImGui::PopID();
    ImGui::SetCursorScreenPos(to_imgui(area.min));
    ImGui::Dummy(ImVec2(area.width(), area.height()));
  }

private:
  void show_tile(TileId id, Rect rect) {
    // A tile listed twice is drawn where it is reached first.
    if (!tiles_.contains(id) || !tiles_.is_visible(id) || tree_.active_tiles.contains(id)) return;
    tiles_.set_rect(id, rect);
    tree_.active_tiles.insert(id);
    if (tiles_.is_pane(id)) return show_pane(id, rect);
    const Container& container = *tiles_.get_container(id);
    if (container.as_tabs())
      show_tabs(id, rect);
    else if (container.as_linear())
      show_linear(id, rect);
    else
      show_grid(id, rect);
  }

  std::vector<TileId> visible_children(TileId id) const {
    std::vector<TileId> shown;
    for (TileId child : tiles_.get_container(id)->children())
      if (tiles_.contains(child) && tiles_.is_visible(child)) shown.push_back(child);
    return shown;
  }

  bool under_dragged(TileId id) const { return tree_.dragged_tile && tiles_.is_under(id, *tree_.dragged_tile); }

  void show_pane(TileId id, Rect rect) {
    ImGui::SetCursorScreenPos(to_imgui(rect.min));
    ImGui::PushID(imgui_id(id));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground;
    if (ImGui::BeginChild("pane", ImVec2(std::max(rect.width(), 1.0f), std::max(rect.height(), 1.0f)), false, flags))
      if (behavior_.pane_ui(id, *tiles_.get_pane(id)) == UiResponse::DragStarted && !tree_.dragged_tile)
        start_drag(id);
    ImGui::EndChild();
    ImGui::PopID();
    if (!tree_.dragged_tile || under_dragged(id)) return;
    const std::optional<TileId> parent = tiles_.parent_of(id);
    const Container* parent_container = parent ? tiles_.get_container(*parent) : nullptr;
    const bool in_tabs = parent_container && parent_container->as_tabs();
    const TileId neighbour = in_tabs ? *parent : id;
    if (under_dragged(neighbour)) return;
    PaneZone zone{rect, neighbour, tiles_.rect(neighbour).value_or(rect), std::nullopt};
    if (in_tabs && !parent_container->has_child(*tree_.dragged_tile)) zone.tabs = *parent;
    panes_.push_back(zone);
  }

  void show_tabs(TileId id, Rect rect) {
    const float bar_height = std::min(behavior_.tab_bar_height(), rect.height());
    const Rect bar{rect.min, {rect.max.x, rect.min.y + bar_height}};
    const Rect content{{rect.min.x, bar.max.y}, rect.max};
    ImGui::GetWindowDrawList()->AddRectFilled(to_imgui(bar.min), to_imgui(bar.max), behavior_.tab_bar_color());

    const std::vector<TileId> shown = visible_children(id);
    std::optional<TileId> active = tiles_.get_container(id)->as_tabs()->active;
    if (!active || std::ranges::find(shown, *active) == shown.end())
      active = shown.empty() ? std::nullopt : std::optional<TileId>(shown.front());
    if (active) tiles_.get_container(id)->set_active(*active);

    ImGui::PushID(imgui_id(id));
    ImGui::PushClipRect(to_imgui(bar.min), to_imgui(bar.max), true);
    const float right = behavior_.top_bar_right_ui(tiles_, id, bar);
    ImGui::PopClipRect();
    ImGui::PushClipRect(to_imgui(bar.min), ImVec2(bar.max.x - right, bar.max.y), true);
    TabBarZone zone{id, rect, bar, {}};
    std::optional<TileId> selected, closed, drag_started;
    float x = bar.min.x;
    for (TileId child : shown) {
      ImGui::PushID(imgui_id(child));
      ImGui::SetCursorScreenPos(ImVec2(x, bar.min.y));
      TabState state;
      state.active = child == active;
      state.is_being_dragged = child == tree_.dragged_tile;
      state.closable = behavior_.is_tab_closable(tiles_, child);
      const TabResponse response = behavior_.on_tab_button(tiles_, child, behavior_.tab_ui(tiles_, child, state, bar_height));
      ImGui::PopID();
      x = response.rect.max.x;
      if (child != tree_.dragged_tile) zone.tabs_rects.emplace_back(child, response.rect);
      if (response.clicked) selected = child;
      if (state.closable && (response.close_clicked || response.middle_clicked)) closed = child;
      if (response.dragged && !tree_.dragged_tile) drag_started = child;
    }
    ImGui::PopClipRect();
    ImGui::PopID();

    if (selected && selected != closed) {
      tiles_.get_container(id)->set_active(*selected);
      active = selected;
      behavior_.on_edit(EditAction::TabSelected);
    }
    if (closed && behavior_.on_tab_close(tiles_, *closed)) {
      tiles_.remove_recursively(*closed);
      active = tiles_.get_container(id)->as_tabs()->active;
      behavior_.on_edit(EditAction::TabClosed);
    }
    if (drag_started) start_drag(*drag_started);
    if (tree_.dragged_tile && !under_dragged(id)) bars_.push_back(zone);
    if (active) show_tile(*active, content);
  }

  void show_linear(TileId id, Rect rect) {
    const std::vector<TileId> shown = visible_children(id);
    const Linear& linear = *tiles_.get_container(id)->as_linear();
    const LinearDirection direction = linear.direction;
    std::vector<float> shares;
    for (TileId child : shown) shares.push_back(linear.share(child));
    const std::vector<Rect> rects = split_rect(rect, direction, shares, behavior_.gap_width());
    for (std::size_t i = 0; i < shown.size(); ++i) show_tile(shown[i], rects[i]);

    const bool horizontal = direction == LinearDirection::Horizontal;
    const auto length = [horizontal](const Rect& r) { return horizontal ? r.width() : r.height(); };
    ImGui::PushID(imgui_id(id));
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
      const Rect gap = horizontal ? Rect{{rects[i].max.x, rect.min.y}, {rects[i + 1].min.x, rect.max.y}}
                                  : Rect{{rect.min.x, rects[i].max.y}, {rect.max.x, rects[i + 1].min.y}};
      ImGui::PushID(static_cast<int>(i));
      const SplitterResult splitter =
          splitter_ui("splitter", gap, direction, [this](ResizeState state) { return behavior_.resize_stroke(state); });
      ImGui::PopID();
      Linear* now = tiles_.contains(id) ? tiles_.get_container(id)->as_linear() : nullptr;
      if (splitter.delta == 0 || !now) continue;
      const TileId a = shown[i], b = shown[i + 1];
      const auto resized = resize_shares({now->share(a), now->share(b)}, {length(rects[i]), length(rects[i + 1])},
                                         splitter.delta, behavior_.min_size());
      if (resized == std::pair{now->share(a), now->share(b)}) continue;
      now->shares[a] = resized.first;
      now->shares[b] = resized.second;
      behavior_.on_edit(EditAction::TileResized);
    }
    ImGui::PopID();
  }

  void show_grid(TileId id, Rect rect) {
    const std::vector<TileId> shown = visible_children(id);
    const std::vector<Rect> cells =
        grid_cells(rect, shown.size(), tiles_.get_container(id)->as_grid()->layout.columns, behavior_.gap_width());
    for (std::size_t i = 0; i < shown.size(); ++i) show_tile(shown[i], cells[i]);
  }

  void start_drag(TileId id) {
    tree_.dragged_tile = id;
    behavior_.on_edit(EditAction::TileDragged);
    drag_reported_ = true;
  }

  /// While the button is held: the preview; on its release, the drop.
  void finish_drag() {
    if (!tree_.dragged_tile) return;
    const TileId dragged = *tree_.dragged_tile;
    const Vec2 pointer = from_imgui(ImGui::GetIO().MousePos);
    const std::optional<DropTarget> target = find_drop_target(pointer, bars_, panes_);
    if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
      if (!drag_reported_) behavior_.on_edit(EditAction::TileDragged);
      if (const std::optional<Rect> place = tiles_.rect(dragged); place && tree_.is_active(dragged))
        paint_dragged_overlay(*place, behavior_.dragged_overlay_color());
      if (target) paint_drop_preview(*target, behavior_.drag_preview_color(), behavior_.drag_preview_stroke());
      paint_drag_label(behavior_.tab_title_for_tile(tiles_, dragged), pointer, behavior_.tab_bar_color(),
                       behavior_.tab_title_spacing());
      return;
    }
    tree_.dragged_tile.reset();
    if (!target) return;
    const auto dropped = std::visit(
        [&](const auto& place) {
          using Place = std::decay_t<decltype(place)>;
          if constexpr (std::is_same_v<Place, IntoTabs>)
            return tree_.move_tile_to_container(dragged, place.tabs, place.index);
          else
            return tree_.move_beside(dragged, place.neighbour, place.side);
        },
        target->place);
    if (dropped) behavior_.on_edit(EditAction::TileDropped);
  }

  Tree<Pane>& tree_;
  Tiles<Pane>& tiles_;
  Behavior<Pane>& behavior_;
  std::vector<TabBarZone> bars_;
  std::vector<PaneZone> panes_;
  bool drag_reported_ = false;
};

}  // namespace detail

/// Shows the tree in `area` of the current window.
template <class Pane>
void ui(Tree<Pane>& tree, Behavior<Pane>& behavior, Rect area) {
  detail::TreeUi<Pane>(tree, behavior).show(area);
}

/// Shows the tree in the current window's remaining content region.
template <class Pane>
void ui(Tree<Pane>& tree, Behavior<Pane>& behavior) {
  const ImVec2 min = ImGui::GetCursorScreenPos(), size = ImGui::GetContentRegionAvail();
  ui(tree, behavior, Rect{from_imgui(min), {min.x + size.x, min.y + size.y}});
}

}  // namespace app_framework::tiles
