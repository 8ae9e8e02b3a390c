/*
 * Runs one frame of the workspace: queued commands are applied, the tree is drawn, markers of
 * undrawn views are dropped, and commands queued meanwhile are applied.
 */
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/named_resource.hpp"
#include "app_framework/tiles/tree_ui.hpp"
#include "app_framework/window/update_mode.hpp"
#include "velkora_editor/view/markers.hpp"
#include "velkora_editor/workspace/editor_tile_behavior.hpp"

namespace velkora_editor::workspace {

namespace ecs = app_framework::ecs;

void ViewerWorkspace::draw(ecs::Entity window, ecs::World& world) {
  apply_commands(world);
  // A copy, so the behavior does not depend on the resource staying in place while views draw with
  // the world.
  const style::EditorStyle style = ecs::named_resource<style::EditorStyle>(world);
  EditorTileBehavior behavior(window, state, world, style, tree.dragged_tile.has_value());
  app_framework::tiles::ui(tree, behavior);

  // Tiles not drawn this frame (hidden, or behind another tab) drop their frame markers.
  for (const app_framework::tiles::TileId tile : tree.inactive_tiles()) {
    const ViewInstance* pane = tree.tiles.get_pane(tile);
    if (!pane) continue;
    if (const std::optional<ecs::Entity> entity = state.live_entity(pane->view, world)) {
      world.remove<view::ViewActive>(*entity);
      world.remove<view::ViewHovered>(*entity);
      world.remove<view::ViewInputOwner>(*entity);
    }
  }
  // Menu picks made while drawing take effect now, when the tree is no longer being walked,
  // instead of waiting for the next frame.
  apply_commands(world);
  if (behavior.changed())
    if (auto redraw = world.get_resource_mut<ecs::Messages<app_framework::window::RequestRedraw>>())
      (*redraw)->write({});
}

}  // namespace velkora_editor::workspace
