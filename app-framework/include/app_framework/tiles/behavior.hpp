#pragma once

// What the tile tree's GUI asks of its user: how to draw a pane and name its tab, and
// the hooks, colours and sizes of tabs, bars and splitters. Only the pane's UI and title
// must be given; everything else has a default.

#include <string>

#include <imgui.h>

#include "app_framework/tiles/rect.hpp"
#include "app_framework/tiles/simplification.hpp"
#include "app_framework/tiles/tab_button.hpp"
#include "app_framework/tiles/tiles.hpp"

namespace app_framework::tiles {

template <class Pane>
class Behavior {
public:
  virtual ~Behavior() = default;

  /// Draws the pane into the current ImGui window, a child region the pane's size.
  virtual UiResponse pane_ui(TileId tile, Pane& pane) = 0;
  virtual std::string tab_title_for_pane(const Pane& pane) = 0;

  /// A pane's title, or a container's kind ("Tabs", "Horizontal", ...).
  virtual std::string tab_title_for_tile(const Tiles<Pane>& tiles, TileId tile) {
    if (const Pane* pane = tiles.get_pane(tile)) return tab_title_for_pane(*pane);
    if (const Container* container = tiles.get_container(tile)) return std::string(kind_name(container->kind()));
    return to_string(tile);
  }

  /// One tab, drawn at the cursor, `height` tall (its ImGui ids are the tile's own).
  virtual TabResponse tab_ui(const Tiles<Pane>& tiles, TileId tile, TabState state, float height) {
    return default_tab_ui(tab_title_for_tile(tiles, tile), state, height, tab_title_spacing(), [&](const TabState& s) {
      return TabColors{tab_bg_color(tiles, tile, s), tab_text_color(tiles, tile, s)};
    });
  }
  /// Sees (and may change) every tab's response before the tree acts on it.
  virtual TabResponse on_tab_button(const Tiles<Pane>&, TileId, TabResponse response) { return response; }
  /// Asked when a closable tab is closed; false keeps it.
  virtual bool on_tab_close(const Tiles<Pane>&, TileId) { return true; }
  virtual bool is_tab_closable(const Tiles<Pane>&, TileId) { return false; }
  /// Asked for every pane the tree keeps, each frame; false drops the pane.
  virtual bool retain_pane(const Pane&) { return true; }
  /// Draws at the right end of a tab bar (`bar`); the width it took, which the tabs leave free.
  virtual float top_bar_right_ui(const Tiles<Pane>&, TileId, Rect) { return 0; }

  virtual ImU32 tab_bg_color(const Tiles<Pane>&, TileId, const TabState& state) { return default_tab_bg_color(state); }
  virtual ImU32 tab_text_color(const Tiles<Pane>&, TileId, const TabState& state) {
    return default_tab_text_color(state);
  }
  virtual ImU32 tab_bar_color() { return default_tab_bar_color(); }
  virtual float tab_bar_height() { return 24; }
  /// The margin on either side of a tab's title.
  virtual float tab_title_spacing() { return 8; }
  /// The space between the children of a linear or grid container.
  virtual float gap_width() { return 1; }
  /// No splitter makes a child shorter than this.
  virtual float min_size() { return 32; }
  virtual Stroke resize_stroke(ResizeState state) { return default_resize_stroke(state); }
  /// Painted over the dragged tile where it still is.
  virtual ImU32 dragged_overlay_color() { return default_dragged_overlay_color(); }
  virtual ImU32 drag_preview_color() { return default_drag_preview_color(); }
  virtual Stroke drag_preview_stroke() { return default_drag_preview_stroke(); }

  virtual SimplificationOptions simplification_options() { return {}; }
  virtual void on_edit(EditAction) {}
};

}  // namespace app_framework::tiles
