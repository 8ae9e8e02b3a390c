/*
 * Builds the entities of one world of a scene: a root at the world's offset, then links, cameras,
 * lights, geometries, splats and gizmo markers below it. The links come first because later steps
 * attach to them by index, or by name for lights. The entities are gathered along the way and
 * stored at the end in one SceneVisualization on the scene entity, where other code can find them.
 * Directional lights are left out when there are several worlds, since spawn_model_visuals.cpp
 * spawns them once for all.
 */
#include "tarvenapp/visual/spawn_visuals.hpp"

#include <array>
#include <map>
#include <variant>
#include <vector>

#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/transform/visibility.hpp"
#include "gizmo_markers.hpp"
#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"
#include "render_toolkit/spawn/light/light.hpp"
#include "tarvenapp/gsrender/spawn_gaussian_splats.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvenapp/visual/camera/spawn_cameras.hpp"
#include "tarvensim/compiler/visuals.hpp"
#include "tarvensim/plugins/lights/lights.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/asset/mesh_model_set.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "visual_lookup.hpp"

namespace tarvenapp::visual {

namespace af = app_framework;
namespace vsd_visuals = velkora_scene_descriptor::visuals;
using af::ecs::Entity;

namespace {

struct LinkEntities {
  // Position i holds the entity of link i. Lights, geometries, splats and markers rely on this
  // order, and links without a name appear only here.
  std::vector<Entity> in_order;
  /// A later link of the same name wins.
  std::map<std::string, Entity> by_name;
};

/// Every link a sibling under the world root, at its rest pose in the world frame:
/// (R, t) = (R_parent · R_local, t_parent + R_parent · t_local), a parent coming before
/// its children in link order.
LinkEntities spawn_links(af::ecs::Commands& commands, const tarvensim_hl::model::SceneTreeViewer& viewer, Entity root) {
  const auto& links = viewer.apparent().links;
  // Sized up front, so the references taken in the loop stay valid and a parent can be looked up
  // by its link index.
  std::vector<af::transform::Transform> world_poses(links.size());
  LinkEntities out;
  for (std::size_t i = 0; i < links.size(); ++i) {
    const auto& link = links[i];
    af::transform::Transform& pose = world_poses[i];
    pose.rotation = link.local_rotation;
    pose.translation = link.local_translation;
    if (link.parent) {
      // The parent's world pose must be finished by now, as a parent that came later would still
      // be read as an unset pose. Example: a parent at (1, 0, 0) turned 90 degrees about Z and a
      // child at local (2, 0, 0) give the child the world position (1, 2, 0).
      const af::transform::Transform& parent = world_poses.at(*link.parent);
      pose.rotation = parent.rotation * link.local_rotation;
      pose.translation = parent.translation + parent.rotation * link.local_translation;
    }
    // The entity hangs under the root and not under its parent link, because the pose already
    // includes the parent's. Nesting the links would apply the parent's motion twice.
    const Entity entity = commands.spawn(pose, af::transform::Visibility{}, af::transform::ChildOf{root}).id();
    out.in_order.push_back(entity);
    if (link.name) out.by_name[*link.name] = entity;
  }
  return out;
}

void spawn_lights(VisualSystemParams params, const tarvensim_core::model::Model& model,
                  const NamedTextures& named_textures, const LinkEntities& links, Entity root,
                  const InstanceDescriptor& instance, const SceneSwitches& switches) {
  // The ambient light is updated only if the scene has an environment map texture; otherwise this
  // function leaves it as it is.
  if (get_envmap_tex(named_textures)) {
    render_toolkit::spawn::light::update_ambient_light(
        params.commands,
        tarvensim_core::query::query<const tarvensim::compiler::Visuals&>(model.store()).visual.ambient_light);
  }
  constexpr std::array<std::size_t, 3> kGroups{0, 1, 2};
  // On system layers the lights get the same layers as the free camera, worked out from the world
  // count alone. Otherwise they get the layers of this world's scene cameras, from the same base
  // groups and the same 8 as in spawn_cameras.cpp.
  const af::render::RenderLayers layers =
      switches.lights_on_system_layers
          ? render_toolkit::render_layers_utils::default_system_render_layers(instance.world_count, 8)
          : render_toolkit::render_layers_utils::calculate_scence_camera_render_layers(
                kGroups, instance.world_index, instance.world_count, 8);
  render_toolkit::spawn::light::SpawnLightsCommand command;
  command.bodies_by_name = links.by_name;
  command.root = root;
  command.shadows = switches.directional_shadows;
  if (const auto* lights = model.store().try_get<tarvensim_hl::model::visual::Lights>()) {
    // The test for two or more worlds must stay the exact complement of the case handled by
    // spawn_model_visuals. If the two differed, directional lights would appear twice or not at
    // all for some world count.
    for (const tarvensim_hl::model::visual::Light& light : lights->lights) {
      // With several worlds the directional lights are shared, spawned once per scene.
      if (instance.world_count >= 2 && std::holds_alternative<vsd_visuals::DirectionalLight>(light.light.type_)) continue;
      const Entity parent = light.link ? links.in_order.at(*light.link) : root;
      // The lights are grouped by parent entity, and the first light of a parent creates its list.
      // Two lights on link 3 and one without a link give two entries, of sizes 2 and 1.
      command.lights_by_parent[parent].push_back({light.light, layers});
    }
  }
  // The command is queued even if the model has no lights, and then its lists are empty.
  params.commands.queue(std::move(command));
}

}  // namespace

void spawn_instance_visuals(const tarvensim_core::model::Model& model, const loader::SceneRenderAssets& render_assets,
                            const gsrender::GaussianSplatRenderAssets& splat_assets, VisualSystemParams params,
                            CameraTargets targets, const InstanceDescriptor& instance,
                            const SceneSwitches& switches) {
  af::transform::Transform root_pose;
  root_pose.translation = instance.offset;
  const Entity root =
      params.commands.spawn(root_pose, af::transform::Visibility{}, af::transform::ChildOf{instance.scene_entity}).id();

  const tarvensim_hl::model::SceneTreeViewer viewer(model);
  // This must come before the steps below, which use the link entities as parents.
  const LinkEntities links = spawn_links(params.commands, viewer, root);

  std::vector<Entity> cameras;
  // Without cameras the list stays empty, and the camera model is not required by this function.
  if (instance.with_cameras) {
    const camera::ShareCameraSetting settings =
        camera::ShareCameraSetting::new_(model, get_skybox_tex(render_assets.named_textures),
                                         get_envmap_tex(render_assets.named_textures), switches.ssao, switches.ssgi,
                                         switches.oit);
    cameras = camera::spawn_cameras(params.commands, required_camera_model(model), targets.images, targets.window,
                                    settings, root, {instance.world_index, instance.world_count});
  }

  if (instance.with_lights) spawn_lights(params, model, render_assets.named_textures, links, root, instance, switches);

  const auto& mesh_set = tarvensim_core::query::query<const tarvensim_hl::asset::MeshModelSet&>(model.store());
  const bool no_frustum_cull =
      tarvensim_core::query::query<const tarvensim::compiler::Visuals&>(model.store()).visual.no_frustum_cull;
  const auto& geoms = viewer.apparent().geoms;
  std::vector<Entity> geometries;
  std::size_t meshes = 0;
  for (std::size_t i = 0; i < geoms.size(); ++i) {
    const auto& geometry = geoms[i].geometry;
    const Entity parent = geoms[i].owner ? links.in_order.at(*geoms[i].owner) : root;
    bool no_shadows = false;
    // Shadows are turned off only by a material that is found and has casting disabled. A geometry
    // with no material, or with a name missing from the set, keeps its shadows.
    if (geometry.visual.material) {
      const auto material = mesh_set.metadata.materials.find(*geometry.visual.material);
      no_shadows = material != mesh_set.metadata.materials.end() && !material->second.cast_shadow;
    }
    // The render bundles have to be in the same order as geoms and at least as many, since a
    // missing one makes at() throw. The mesh counter is declared outside the loop, so it is not
    // reset between geometries.
    geometries.push_back(spawn_visual_geometry(geometry, i, render_assets.bundles.at(i), params, parent,
                                               no_frustum_cull, no_shadows, instance, meshes));
  }

  std::vector<Entity> splats;
  if (const auto* splat_model = model.store().try_get<tarvensim::plugins::gaussian_splat::model::GaussianSplatModel>())
    splats = gsrender::spawn_gaussian_splats(params.commands, *splat_model, splat_assets, {links.in_order, root},
                                             instance.world_index);

  spawn_gizmo_markers(params.commands, model, links.in_order, root);
  // This comes last because the lists are moved into the component and must be complete. The links
  // are copied, not moved.
  params.commands.entity(instance.scene_entity)
      .insert(scene::SceneVisualization{.links = links.in_order,
                                        .cameras = std::move(cameras),
                                        .geometries = std::move(geometries),
                                        .splats = std::move(splats),
                                        .root = root,
                                        .world_index = instance.world_index});
}

}  // namespace tarvenapp::visual
