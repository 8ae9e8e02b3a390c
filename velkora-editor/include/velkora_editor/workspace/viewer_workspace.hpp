#pragma once

// The editor's dockable workspace: the tile tree of view panes and everything it keeps
// beside the tree. Built once from a declared layout (one entity per view), it then
// changes only through queued commands and the tile GUI (draw).

#include <expected>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/tiles/tile_id.hpp"
#include "velkora_editor/view/materialize_view.hpp"
#include "velkora_editor/workspace/title_index.hpp"
#include "velkora_editor/workspace/view_instance.hpp"
#include "velkora_editor/workspace/viewer_command.hpp"
#include "velkora_editor/workspace/viewer_layout.hpp"
#include "velkora_editor/workspace/workspace_errors.hpp"

namespace velkora_editor::workspace {

/// Everything of a workspace but its tree, so that the tile behaviour can hold it while
/// the tile GUI holds the tree. Every pane's view maps to the pane's tile, holds the
/// pane's title, and occurs once.
struct WorkspaceState {
  /// The tab button under the pointer.
  std::optional<app_framework::tiles::TileId> hovered_tab;
  std::vector<ViewerCommand> pending_commands;
  /// ViewId → its entity; none once the entity has gone (the entry stays).
  view::BindingTable bindings;
  TitleIndex titles;
  std::unordered_map<view::ViewId, app_framework::tiles::TileId> tile_index;
  /// The view last shown or clicked: where CurrentTabs points.
  std::optional<view::ViewId> current_view;

  /// The live entity bound to `view`, or none.
  std::optional<app_framework::ecs::Entity> live_entity(view::ViewId view, const app_framework::ecs::World& world) const;
  /// Unbinds the view, despawning its entity when live (a gone one only warns).
  void unbind_and_despawn(view::ViewId view, app_framework::ecs::World& world);
  /// Forgets a pane's view: its tile-index entry and its title.
  void forget_pane(const ViewInstance& pane);
};

class ViewerWorkspace {
 public:
  /// One entity per view leaf, one pane per leaf; a lone leaf gets a tab container.
  /// On failure every entity spawned so far is despawned again.
  static std::expected<ViewerWorkspace, MaterializeLayoutError> from_layout(const ViewerLayout& layout,
                                                                            app_framework::ecs::World& world);

  /// Despawns every entity of the binding table.
  void despawn_entities(app_framework::ecs::World& world);

  void queue(ViewerCommand command) { state.pending_commands.push_back(std::move(command)); }
  /// Runs the pending commands in order; those they queue wait for the next call.
  /// Failures are logged and dropped.
  void apply_commands(app_framework::ecs::World& world);

  /// Hides or reveals the view's pane; a hidden view loses its frame markers. False when
  /// the view has no pane or no live entity.
  bool set_visible(view::ViewId view, bool visible, app_framework::ecs::World& world);
  /// Removes the view (its pane, its entity, its title); false for the last viewport and
  /// for a view with no live entity.
  bool close(view::ViewId view, app_framework::ecs::World& world);
  /// Removes a pane with its entity, tile-index entry and title; other tiles are ignored.
  void remove_leaf(app_framework::tiles::TileId tile, app_framework::ecs::World& world);
  /// Materialises `leaf` as the new active last tab of the tab container `tabs`.
  std::expected<view::ViewId, ViewLifecycleError> show_declaration_in_tabs(const ViewLeaf& leaf,
                                                                           app_framework::tiles::TileId tabs,
                                                                           app_framework::ecs::World& world);
  /// Materialises `leaf` in a new tab container that becomes the root. The views the
  /// old root held are closed like remove_leaf, as nothing reaches them any more.
  std::expected<view::ViewId, ViewLifecycleError> show_declaration_as_root(const ViewLeaf& leaf,
                                                                           app_framework::ecs::World& world);
  /// The tab container of CurrentTabs or TabsContaining; none for the others.
  std::optional<app_framework::tiles::TileId> resolve_tabs_target(const DockTarget& target) const;

  /// Runs the commands, draws the tree into the current ImGui window's remaining
  /// content region, strips the markers of tiles that were not drawn, runs the commands
  /// queued meanwhile, and asks for a redraw when anything changed. Faults naming
  /// EditorStyle or AddPanelRegistry when the world lacks one.
  void draw(app_framework::ecs::Entity window, app_framework::ecs::World& world);

  WorkspaceTree tree{workspace_tree_id};
  WorkspaceState state;

 private:
  void show(const ViewerLayout& layout, app_framework::ecs::World& world);
  std::expected<view::ViewId, ViewLifecycleError> show_at(const DockTarget& target, const ViewerLayout& layout,
                                                          app_framework::ecs::World& world);
  std::expected<view::ViewId, ViewLifecycleError> show_new(const ViewLeaf& leaf, app_framework::ecs::World& world);
  std::expected<view::ViewId, ViewLifecycleError> place_beside(const ViewLeaf& leaf, view::ViewId sibling,
                                                               app_framework::ecs::World& world);
  /// The pane of `view` whose entity died: removed, so the view can be shown anew.
  void drop_dead_pane(view::ViewId view, app_framework::ecs::World& world);
  /// Materialises and titles a leaf and inserts its pane (not yet listed anywhere).
  std::expected<app_framework::tiles::TileId, ViewLifecycleError> insert_pane(const ViewLeaf& leaf,
                                                                              app_framework::ecs::World& world);
  /// Takes back what insert_pane made.
  void discard_pane(app_framework::tiles::TileId pane, app_framework::ecs::World& world);
};

/// The pane's view is a live viewport and no other pane's view is.
bool is_last_viewport(const WorkspaceTiles& tiles, const view::BindingTable& bindings,
                      const app_framework::ecs::World& world, app_framework::tiles::TileId tile);
/// The first pane under `tile`, depth first in child order (a tab container's children
/// in order, not its active tab first).
const ViewInstance* first_view_instance_in_tile(const WorkspaceTiles& tiles, app_framework::tiles::TileId tile);
std::optional<view::ViewId> first_view_in_tile(const WorkspaceTiles& tiles, app_framework::tiles::TileId tile);

}  // namespace velkora_editor::workspace
