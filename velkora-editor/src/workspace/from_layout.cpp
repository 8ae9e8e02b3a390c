/*
 * Turns a ViewerLayout value into a live workspace by a recursive walk. Each view leaf becomes an
 * entity and a pane, and containers are built from the bottom up, so a child's tile id exists
 * before its parent takes it. Tree, state and the list of spawned entities grow together in a
 * builder and move into the ViewerWorkspace only once the whole walk has succeeded. The first
 * error ends the walk and despawns what was spawned so far.
 */
#include "app_framework/ecs/world.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/workspace/viewer_workspace.hpp"

namespace velkora_editor::workspace {

namespace ecs = app_framework::ecs;
namespace tiles = app_framework::tiles;

namespace {

/// A workspace under construction, with the entities spawned so far for the rollback.
class WorkspaceBuilder {
 public:
  using Result = std::expected<tiles::TileId, MaterializeLayoutError>;

  explicit WorkspaceBuilder(ecs::World& world) : world_(world) {}

  Result materialize_node(const ViewerLayout& layout) {
    return std::visit(
        [&](const auto& node) -> Result {
          using Node = std::decay_t<decltype(node)>;
          if constexpr (std::is_same_v<Node, ViewLeaf>) {
            return materialize_leaf(node);
          } else if constexpr (std::is_same_v<Node, Tabs>) {
            std::vector<tiles::TileId> children;
            for (const ViewerLayout& child : node.children) {
              const Result tile = materialize_node(child);
              if (!tile) return tile;
              children.push_back(*tile);
            }
            return tree.tiles.insert_tab_tile(std::move(children));
          } else {
            // Children of a split go through materialize_dock_item, unlike those of Tabs: a
            // Horizontal of views A and B becomes horizontal[tabs[A], tabs[B]], while a Tabs of
            // the same two becomes tabs[A, B].
            std::vector<tiles::TileId> children;
            for (const ViewerLayout& child : node.children) {
              const Result tile = materialize_dock_item(child);
              if (!tile) return tile;
              children.push_back(*tile);
            }
            return std::is_same_v<Node, Horizontal> ? tree.tiles.insert_horizontal_tile(std::move(children))
                                                     : tree.tiles.insert_vertical_tile(std::move(children));
          }
        },
        layout.kind());
  }

  /// A child of a split: a view gets a tab bar of its own.
  Result materialize_dock_item(const ViewerLayout& layout) {
    const Result tile = materialize_node(layout);
    if (!tile || !layout.leaf()) return tile;
    return tree.tiles.insert_tab_tile({*tile});
  }

  void roll_back() {
    // Tree and state need no undoing, as they are discarded with the builder.
    for (const ecs::Entity entity : spawned) world_.despawn(entity);
  }

  WorkspaceTree tree{workspace_tree_id};
  std::vector<ecs::Entity> spawned;
  WorkspaceState state;
  std::optional<view::ViewId> first_visible;

 private:
  Result materialize_leaf(const ViewLeaf& leaf) {
    // Checked before anything is materialized, so a repeated id spawns no second entity for the
    // same view.
    if (state.tile_index.contains(leaf.id))
      return std::unexpected(MaterializeLayoutError(MaterializeLayoutError::DuplicateViewId{leaf.id}));
    const auto entity = view::materialize_view(leaf, world_, state.bindings);
    if (!entity) return std::unexpected(MaterializeLayoutError(MaterializeLayoutError::View{entity.error()}));
    // Recorded at once, so that an error in a later leaf still finds this entity in roll_back.
    spawned.push_back(*entity);
    std::string title = state.titles.allocate(leaf.title, leaf.id);
    const tiles::TileId tile = tree.tiles.insert_pane(ViewInstance{std::move(title), leaf.identity, leaf.id});
    const auto* visibility = world_.is_alive(*entity) ? world_.get<view::ViewVisibility>(*entity) : nullptr;
    // A view without a visibility component counts as visible.
    const bool visible = !visibility || visibility->visible;
    tree.tiles.set_visible(tile, visible);
    state.tile_index.insert_or_assign(leaf.id, tile);
    // Leaves are reached depth first in child order, so this is the first visible view of the
    // layout; it stays empty if all are hidden.
    if (visible && !first_visible) first_visible = leaf.id;
    return tile;
  }

  ecs::World& world_;
};

}  // namespace

std::expected<ViewerWorkspace, MaterializeLayoutError> ViewerWorkspace::from_layout(const ViewerLayout& layout,
                                                                                    ecs::World& world) {
  WorkspaceBuilder builder(world);
  std::expected<tiles::TileId, MaterializeLayoutError> root = builder.materialize_node(layout);
  if (!root) {
    builder.roll_back();
    return std::unexpected(root.error());
  }
  // A layout of one bare view has no split to wrap it, so its tab bar is added here.
  if (layout.leaf()) root = builder.tree.tiles.insert_tab_tile({*root});
  builder.tree.root = *root;
  ViewerWorkspace workspace;
  workspace.tree = std::move(builder.tree);
  workspace.state = std::move(builder.state);
  workspace.state.current_view = builder.first_visible;
  return workspace;
}

void ViewerWorkspace::despawn_entities(ecs::World& world) {
  // Collected first, so that no entity is despawned while the binding table is being iterated.
  std::vector<ecs::Entity> entities;
  for (const auto& [view, entity] : state.bindings)
    if (entity) entities.push_back(*entity);
  for (const ecs::Entity entity : entities) world.despawn(entity);
}

}  // namespace velkora_editor::workspace
