/*
 * Stores a geom group mask in VisualConfig, then hands the same mask to the cameras' render layers
 * so that both agree.
 */
#include "tarven_render/render/set_geom_group_vis.hpp"

#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"
#include "render_toolkit/visual/visual_config.hpp"
#include "tarven_utils/fault.hpp"

namespace tarven_render::render {

void SetGeomGroupVis::apply(app_framework::ecs::World& world) && {
  auto config = world.get_resource_mut<render_toolkit::visual::VisualConfig>();
  // The check comes before any change, so a missing config leaves the cameras as they were.
  if (!config) tarven_utils::fault("VisualConfig not found");
  (*config)->group_mask = mask;
  render_toolkit::render_layers_utils::update_cameras_render_layers(world, mask, kGeomGroups);
}

}  // namespace tarven_render::render
