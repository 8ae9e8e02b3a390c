/*
 * Supplies the standard-material version of selection highlighting: the plug-in makes sure mesh
 * picking is present, then adds the generic highlight plug-in with a function that builds its
 * materials. That function sets the green selected material and leaves the set's other members at
 * their defaults.
 */
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/picking/mesh_picking.hpp"
#include "render_toolkit/selection_highlight/selection_highlight_plugin.hpp"

namespace render_toolkit::selection_highlight {

namespace af = app_framework;

GlobalSelectionHighlight<af::pbr::StandardMaterial> default_selection_highlight(
    af::asset::Assets<af::pbr::StandardMaterial>& materials) {
  af::pbr::StandardMaterial selected;
  selected.base_color = af::render::LinearRgba{0.2f, 0.9f, 0.3f, 1.0f};
  GlobalSelectionHighlight<af::pbr::StandardMaterial> set;
  set.selected = materials.add(std::move(selected));
  return set;
}

void DefaultSelectionHighlightPlugin::build(af::app::App& app) {
  if (!app.is_plugin_added<af::picking::MeshPickingPlugin>()) app.add_plugins(af::picking::MeshPickingPlugin{});
  app.add_plugins(SelectionHighlightPlugin<af::pbr::StandardMaterial>(&default_selection_highlight));
}

}  // namespace render_toolkit::selection_highlight
