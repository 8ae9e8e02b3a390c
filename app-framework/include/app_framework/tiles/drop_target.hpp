#pragma once

// Where a dragged tile would land. The GUI lists the places it drew this frame (tab bars
// and panes, none under the dragged tile); the pointer picks one: over a tab bar, a tab
// of it at the index the pointer falls between the other tabs; near a pane's edge (its
// outer quarter), beside the pane's tab container on that side; over a pane's middle,
// the end of its tab container.

#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "app_framework/tiles/rect.hpp"
#include "app_framework/tiles/tile_id.hpp"
#include "app_framework/tiles/tree.hpp"

namespace app_framework::tiles {

struct TabBarZone {
  TileId tabs;
  /// The whole tab container and its bar.
  Rect rect, bar;
  /// Its tabs left to right, the dragged one left out.
  std::vector<std::pair<TileId, Rect>> tabs_rects;
};

struct PaneZone {
  /// The pane's area.
  Rect rect;
  /// What a drop on an edge goes beside (the pane's tab container, or the pane) and its area.
  TileId neighbour;
  Rect neighbour_rect;
  /// The pane's tab container, unless the dragged tile is already in it.
  std::optional<TileId> tabs;
};

struct IntoTabs {
  TileId tabs;
  /// Among the other tabs; none: the end.
  std::optional<std::size_t> index;
};
struct Beside {
  TileId neighbour;
  Side side;
};

struct DropTarget {
  std::variant<IntoTabs, Beside> place;
  /// The area the dragged tile would take, and (into a bar) the mark where its tab goes.
  Rect preview;
  std::optional<Rect> mark;
};

/// The fraction of a pane's width or height, from each edge, that splits.
inline constexpr float kEdgeFraction = 0.25f;

std::optional<DropTarget> find_drop_target(Vec2 pointer, std::span<const TabBarZone> bars,
                                           std::span<const PaneZone> panes);

}  // namespace app_framework::tiles
