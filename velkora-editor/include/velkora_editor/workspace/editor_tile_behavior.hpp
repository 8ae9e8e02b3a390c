#pragma once

// How the editor answers the tile GUI for one frame: panes drawn through their view
// kinds, tabs in the editor's colours with the frame markers of their views, which tabs
// may close, which panes stay, and the pane menu at the right of each tab bar.

#include <optional>
#include <string>
#include <vector>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/tiles/behavior.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"
#include "velkora_editor/style/editor_style.hpp"
#include "velkora_editor/workspace/viewer_workspace.hpp"

namespace velkora_editor::workspace {

/// What picking an Add Panel entry does: open a new view, or hide or reveal the open
/// ones of a single-instance kind.
enum class AddPanelState { New, Shown, Hidden };

/// The entry's state: New for a kind of many instances or one with no pane; Hidden when
/// every pane of the kind has a live entity with ViewVisibility false; Shown otherwise.
AddPanelState add_panel_state(const WorkspaceTiles& tiles, const WorkspaceState& state,
                              const app_framework::ecs::World& world, const add_panel::RegisteredAddPanelItem& item);

/// "ViewId: 3 · actual TileId: TileId(12) · mapped TileId: TileId(12)"; "None" when the
/// view has no tile.
std::string pane_debug_text(view::ViewId view, app_framework::tiles::TileId actual,
                            std::optional<app_framework::tiles::TileId> mapped);

class EditorTileBehavior final : public app_framework::tiles::Behavior<ViewInstance> {
 public:
  using TileId = app_framework::tiles::TileId;

  EditorTileBehavior(app_framework::ecs::Entity window, WorkspaceState& state, app_framework::ecs::World& world,
                     style::EditorStyle style, bool dragging)
      : window_(window), state_(state), world_(world), style_(std::move(style)), dragging_(dragging) {}

  app_framework::tiles::UiResponse pane_ui(TileId tile, ViewInstance& pane) override;
  std::string tab_title_for_pane(const ViewInstance& pane) override;
  app_framework::tiles::TabResponse tab_ui(const WorkspaceTiles& tiles, TileId tile,
                                           app_framework::tiles::TabState state, float height) override;
  app_framework::tiles::TabResponse on_tab_button(const WorkspaceTiles& tiles, TileId tile,
                                                  app_framework::tiles::TabResponse response) override;
  bool on_tab_close(const WorkspaceTiles& tiles, TileId tile) override;
  bool is_tab_closable(const WorkspaceTiles& tiles, TileId tile) override;
  bool retain_pane(const ViewInstance& pane) override;
  float top_bar_right_ui(const WorkspaceTiles& tiles, TileId tabs, app_framework::tiles::Rect bar) override;

  ImU32 tab_bg_color(const WorkspaceTiles& tiles, TileId tile, const app_framework::tiles::TabState& state) override;
  ImU32 tab_text_color(const WorkspaceTiles& tiles, TileId tile, const app_framework::tiles::TabState& state) override;
  ImU32 tab_bar_color() override;
  float tab_bar_height() override { return style_.tab_bar_height; }
  float tab_title_spacing() override { return style_.tab_title_spacing; }
  float gap_width() override { return style_.divider_width; }
  app_framework::tiles::Stroke resize_stroke(app_framework::tiles::ResizeState state) override;
  ImU32 dragged_overlay_color() override;
  app_framework::tiles::SimplificationOptions simplification_options() override {
    return app_framework::tiles::SimplificationOptions::all();
  }
  void on_edit(app_framework::tiles::EditAction action) override;

  /// The tile is a pane whose live entity owns input.
  bool has_marker(const WorkspaceTiles& tiles, TileId tile) const;
  /// The pointer is over the tile's tab, or over its pane.
  bool is_hovered(const WorkspaceTiles& tiles, TileId tile) const;
  /// Moves ViewInputOwner to `entity` when it is live.
  void claim_input_owner(app_framework::ecs::Entity entity);
  /// The Add Panel entries for the tab container `tabs`, at the cursor.
  void add_panel_ui(const WorkspaceTiles& tiles, TileId tabs);

  /// Anything the user sees changed this frame.
  bool changed() const { return changed_; }
  bool dragging() const { return dragging_; }

 private:
  /// The live entity of a pane tile's view.
  std::optional<app_framework::ecs::Entity> pane_entity(const WorkspaceTiles& tiles, TileId tile) const;
  void pane_menu(const WorkspaceTiles& tiles, TileId tabs);

  app_framework::ecs::Entity window_;
  WorkspaceState& state_;
  app_framework::ecs::World& world_;
  style::EditorStyle style_;
  bool changed_ = false;
  bool dragging_ = false;
};

}  // namespace velkora_editor::workspace
