/*
 * Shows, hides, adds and closes views in a workspace that already exists. A view is spread over
 * four places that have to agree: the entity binding, the title it holds, its pane in the tile
 * tree and the index from view to tile. Adding fills them by way of insert_pane, after which the
 * caller attaches the pane and indexes it; closing goes through remove_leaf, which clears them
 * again. The lookups at the end find a tab container to dock into and guard the last viewport
 * against being closed.
 */
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"
#include "velkora_editor/workspace/viewer_workspace.hpp"

namespace velkora_editor::workspace {

namespace ecs = app_framework::ecs;
namespace tiles = app_framework::tiles;

// Empty for a view that was never bound, one whose binding was cleared and one whose entity has
// died. A stale binding is left as it is.
std::optional<ecs::Entity> WorkspaceState::live_entity(view::ViewId view, const ecs::World& world) const {
  const auto found = bindings.find(view);
  if (found == bindings.end() || !found->second || !world.is_alive(*found->second)) return std::nullopt;
  return found->second;
}

void WorkspaceState::unbind_and_despawn(view::ViewId view, ecs::World& world) {
  // Indexing creates an empty entry for an unknown view, so the id is in the table afterwards
  // either way. The entity is copied out because the reset clears the entry it came from.
  std::optional<ecs::Entity>& entry = bindings[view];
  const std::optional<ecs::Entity> entity = entry;
  entry.reset();
  if (entity) world.despawn(*entity);  // one already gone only warns
}

void WorkspaceState::forget_pane(const ViewInstance& pane) {
  tile_index.erase(pane.view);
  titles.release(pane.title, pane.view);
}

namespace {

// The markers describe a view that is drawn; a hidden one would otherwise keep claiming to be
// active, hovered or the owner of input.
void strip_frame_markers(ecs::World& world, ecs::Entity entity) {
  world.remove<view::ViewActive>(entity);
  world.remove<view::ViewHovered>(entity);
  world.remove<view::ViewInputOwner>(entity);
}

bool is_tabs(const WorkspaceTiles& tiles, tiles::TileId tile) {
  const tiles::Container* container = tiles.get_container(tile);
  return container && container->as_tabs();
}

/// The tab container directly holding `tile`, if its parent is one.
std::optional<tiles::TileId> parent_tabs(const WorkspaceTiles& tiles, tiles::TileId tile) {
  const std::optional<tiles::TileId> parent = tiles.parent_of(tile);
  return parent && is_tabs(tiles, *parent) ? parent : std::nullopt;
}

}  // namespace

// Returns false if the view lacks a binding, a live entity or a tile. The component and the tile's
// own flag are set together, since other code reads the component to learn whether a panel is
// hidden.
bool ViewerWorkspace::set_visible(view::ViewId view, bool visible, ecs::World& world) {
  const auto binding = state.bindings.find(view);
  const auto tile = state.tile_index.find(view);
  if (binding == state.bindings.end() || !binding->second || tile == state.tile_index.end()) return false;
  const ecs::Entity entity = *binding->second;
  if (!world.is_alive(entity)) {
    // The entity died elsewhere, so the stale binding is cleared.
    binding->second.reset();
    return false;
  }
  world.insert(entity, view::ViewVisibility{visible});
  if (!visible) strip_frame_markers(world, entity);
  tree.tiles.set_visible(tile->second, visible);
  return true;
}

void ViewerWorkspace::remove_leaf(tiles::TileId tile, ecs::World& world) {
  const ViewInstance* found = tree.tiles.get_pane(tile);
  if (!found) return;
  // A copy, because the pane is destroyed with its tile while forget_pane still needs its title
  // and view id.
  const ViewInstance pane = *found;
  state.unbind_and_despawn(pane.view, world);
  tree.tiles.remove_recursively(tile);
  state.forget_pane(pane);
}

bool ViewerWorkspace::close(view::ViewId view, ecs::World& world) {
  if (const auto tile = state.tile_index.find(view); tile != state.tile_index.end()) {
    // Refused before anything changes, so the last live viewport stays fully intact.
    if (is_last_viewport(tree.tiles, state.bindings, world, tile->second)) return false;
    remove_leaf(tile->second, world);
    return true;
  }
  // A view can be bound without having a tile. Then only its entity goes, and the result tells
  // whether there was one to despawn.
  std::optional<ecs::Entity>& entry = state.bindings[view];
  const std::optional<ecs::Entity> entity = entry;
  entry.reset();
  return entity && world.despawn(*entity);
}

std::expected<tiles::TileId, ViewLifecycleError> ViewerWorkspace::insert_pane(const ViewLeaf& leaf,
                                                                              ecs::World& world) {
  // The pane comes back without a parent and without an entry in tile_index: the caller attaches
  // and indexes it, or gives it to discard_pane. The title is allocated only after the view was
  // materialized, so a failure leaves no title held.
  const auto entity = view::materialize_view(leaf, world, state.bindings);
  if (!entity) return std::unexpected(ViewLifecycleError(ViewLifecycleError::Materialize{entity.error()}));
  std::string title = state.titles.allocate(leaf.title, leaf.id);
  return tree.tiles.insert_pane(ViewInstance{std::move(title), leaf.identity, leaf.id});
}

void ViewerWorkspace::discard_pane(tiles::TileId pane, ecs::World& world) {
  // The tile must be a pane, as from insert_pane. No index entry is erased, because insert_pane
  // makes none.
  const ViewInstance instance = *tree.tiles.get_pane(pane);
  state.unbind_and_despawn(instance.view, world);
  state.titles.release(instance.title, instance.view);
  tree.tiles.remove(pane);
}

std::expected<view::ViewId, ViewLifecycleError> ViewerWorkspace::show_declaration_in_tabs(const ViewLeaf& leaf,
                                                                                          tiles::TileId tabs,
                                                                                          ecs::World& world) {
  const auto pane = insert_pane(leaf, world);
  if (!pane) return std::unexpected(pane.error());
  // `tabs` must name an existing container. It is looked up after the insertion, so the reference
  // is not held across a change to the tiles.
  tiles::Container& container = *tree.tiles.get_container(tabs);
  container.add_child(*pane);
  container.set_active(*pane);
  state.tile_index.insert_or_assign(leaf.id, *pane);
  state.current_view = leaf.id;
  return leaf.id;
}

std::expected<view::ViewId, ViewLifecycleError> ViewerWorkspace::show_declaration_as_root(const ViewLeaf& leaf,
                                                                                          ecs::World& world) {
  // Made before the old panes are closed, so a view that fails to materialize leaves the old tree
  // in place.
  const auto pane = insert_pane(leaf, world);
  if (!pane) return std::unexpected(pane.error());
  // The old root's views would be unreachable but alive: close them as a tab close would.
  if (const std::optional<tiles::TileId> old_root = tree.root_tile()) {
    // Gathered first, because remove_leaf erases tiles from the table being iterated.
    std::vector<tiles::TileId> panes;
    for (const auto& [tile, _] : tree.tiles)
      if (tree.tiles.is_pane(tile) && tile != *pane && tree.tiles.is_under(tile, *old_root)) panes.push_back(tile);
    for (const tiles::TileId tile : panes) remove_leaf(tile, world);
  }
  tree.root = tree.tiles.insert_tab_tile({*pane});
  state.tile_index.insert_or_assign(leaf.id, *pane);
  state.current_view = leaf.id;
  return leaf.id;
}

// CurrentTabs first tries the tabs holding the current view, then those holding the first view
// below the root. With no current view and a root of horizontal[tabs[A], tabs[B]], the result is
// tabs[A]. A target that is neither CurrentTabs nor TabsContaining gives an empty result.
std::optional<tiles::TileId> ViewerWorkspace::resolve_tabs_target(const DockTarget& target) const {
  if (std::holds_alternative<DockTarget::CurrentTabs>(target.value)) {
    if (state.current_view)
      if (const auto tile = state.tile_index.find(*state.current_view); tile != state.tile_index.end())
        if (const auto tabs = parent_tabs(tree.tiles, tile->second)) return tabs;
    const std::optional<tiles::TileId> root = tree.root_tile();
    if (!root) return std::nullopt;
    const std::optional<view::ViewId> first = first_view_in_tile(tree.tiles, *root);
    if (!first) return std::nullopt;
    const auto tile = state.tile_index.find(*first);
    return tile == state.tile_index.end() ? std::nullopt : parent_tabs(tree.tiles, tile->second);
  }
  if (const auto* containing = std::get_if<DockTarget::TabsContaining>(&target.value)) {
    const auto tile = state.tile_index.find(containing->view);
    return tile == state.tile_index.end() ? std::nullopt : parent_tabs(tree.tiles, tile->second);
  }
  return std::nullopt;
}

// Searches depth first in child order and counts hidden panes too. The pointer leads into the
// tiles, so copy what is needed before changing the tree.
const ViewInstance* first_view_instance_in_tile(const WorkspaceTiles& tiles, tiles::TileId tile) {
  if (const ViewInstance* pane = tiles.get_pane(tile)) return pane;
  const tiles::Container* container = tiles.get_container(tile);
  if (!container) return nullptr;
  for (const tiles::TileId child : container->children())
    if (const ViewInstance* found = first_view_instance_in_tile(tiles, child)) return found;
  return nullptr;
}

std::optional<view::ViewId> first_view_in_tile(const WorkspaceTiles& tiles, tiles::TileId tile) {
  const ViewInstance* pane = first_view_instance_in_tile(tiles, tile);
  return pane ? std::optional(pane->view) : std::nullopt;
}

// True only if this tile is a live viewport and no other pane is one. With two live viewports it
// is false for both; once one is closed it turns true for the other. Hidden viewports count, as
// visibility is not looked at.
bool is_last_viewport(const WorkspaceTiles& tiles, const view::BindingTable& bindings, const ecs::World& world,
                      tiles::TileId tile) {
  const auto is_live_viewport = [&](const ViewInstance& pane) {
    const auto found = bindings.find(pane.view);
    return found != bindings.end() && found->second && world.is_alive(*found->second) &&
           world.has<viewport::ViewportState>(*found->second);
  };
  const ViewInstance* pane = tiles.get_pane(tile);
  if (!pane || !is_live_viewport(*pane)) return false;
  for (const auto& [other, _] : tiles)
    if (other != tile)
      if (const ViewInstance* other_pane = tiles.get_pane(other); other_pane && is_live_viewport(*other_pane))
        return false;
  return true;
}

}  // namespace velkora_editor::workspace
