/*
 * Spawns one child entity per mesh bundle of a visual, all with the same transform and render
 * layers. The world index selects the layers and the material, so the same visual can be spawned
 * for several worlds with a different look. Optional parts of a bundle become components just when
 * they are present.
 */
#include "render_toolkit/spawn/mesh/spawn_visual_mesh.hpp"

#include "app_framework/transform/hierarchy.hpp"
#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"
#include "render_toolkit/scene_selection/scene_pick_selection.hpp"
#include "render_toolkit/selection_highlight/highlightable.hpp"

namespace render_toolkit::spawn::mesh {

using namespace app_framework;

std::size_t spawn_visual_mesh(const VisualMeshes& visual, ecs::Commands& commands, ecs::Entity parent,
                              std::size_t world_index) {
  // M = (pose, scale 1) ∘ local.
  transform::Transform m = visual.local;
  // The pose has no scale, so m keeps the local one. A pose at (1,0,0) without rotation and a
  // local offset of (0,2,0) give (1,2,0).
  m.translation = visual.translation + visual.rotation * visual.local.translation;
  m.rotation = visual.rotation * visual.local.rotation;
  const render::RenderLayers layers = render_layers_utils::render_layers_for_mesh(world_index, visual.group);

  for (const scene::RenderMeshBundle& bundle : visual.bundles) {
    ecs::EntityCommands child = commands.spawn(app_framework::mesh::Mesh3d{bundle.mesh}, m, layers);
    shader::insert_boxed_material_handle(child, bundle.material.resolve(world_index));
    if (bundle.visibility_range) child.insert(*bundle.visibility_range);
    // Picking and highlighting come as a set with the selection data, so a bundle without a
    // selection gets none of these components.
    if (bundle.selection) {
      child.insert(bundle.selection->index)
          .insert(scene_selection::ScenePickSelection{})
          .insert(selection_highlight::Highlightable{})
          .insert(bundle.selection->batch)
          .insert(bundle.selection->segmentation);
    }
    if (bundle.no_frustum_culling) child.insert(app_framework::mesh::NoFrustumCulling{});
    if (bundle.not_shadow_caster) child.insert(app_framework::mesh::NotShadowCaster{});
    child.insert(transform::ChildOf{parent});
  }
  // Equals the number of children spawned, since each bundle makes exactly one; an empty visual
  // gives 0.
  return visual.bundles.size();
}

}  // namespace render_toolkit::spawn::mesh
