/*
 * Turns one scene geometry into an entity under a parent, together with the meshes that show it.
 * The entity comes first, carrying the pose and the selection index; then each prepared mesh part
 * is copied, tagged and handed over in a single batch to spawn_visual_mesh. The two helpers work
 * out the values that the parts of one geometry share, its visibility range and its render group.
 * The caller's mesh counter grows by what the batch reports.
 */
#include "tarvenapp/visual/spawn_visuals.hpp"

#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/transform/visibility.hpp"
#include "geometry_pose.hpp"
#include "render_toolkit/scene_selection/visual_entity_index.hpp"
#include "render_toolkit/spawn/mesh/spawn_visual_mesh.hpp"

namespace tarvenapp::visual {

namespace af = app_framework;
using velkora_scene_descriptor::multibody::geom::Geometry;
using velkora_scene_descriptor::multibody::geom::ShapeType;

namespace {

/// Planes are seen whole at any distance; everything else fades in near the camera and
/// out far away, unless too many cameras share the scene's visibility ranges.
std::optional<af::mesh::VisibilityRange> visibility_range(const Geometry& geometry,
                                                          const render_toolkit::visual::VisualConfig& config,
                                                          const InstanceDescriptor& instance) {
  if (geometry.shape == ShapeType::Plane || geometry.shape == ShapeType::InfinitePlane) return std::nullopt;
  if (instance.too_many_cameras) return std::nullopt;
  // With no start view configured the near margin begins and ends at 0.01, so it has no width to
  // fade over. The end view is passed on as configured.
  return af::mesh::VisibilityRange{.start_margin = config.start_view.value_or(std::pair{0.01f, 0.01f}),
                                   .end_margin = config.end_view};
}

/// Height fields and infinite planes of several worlds go on the shared block of layers,
/// group + 8·n, which the system camera sees for world 0 alone.
std::uint32_t render_group(const Geometry& geometry, std::size_t world_count) {
  const std::uint32_t group = geometry.visual.group;
  const bool shared = geometry.shape == ShapeType::HField || geometry.shape == ShapeType::InfinitePlane;
  // n is the number of worlds, not the index of this one, so the copies of all worlds land on the
  // same group. Group 2 with 4 worlds gives 2 + 8·4 = 34; with a single world it stays 2.
  return shared && world_count >= 2 ? group + 8 * static_cast<std::uint32_t>(world_count) : group;
}

}  // namespace

af::ecs::Entity spawn_visual_geometry(const Geometry& geometry, std::size_t geometry_index,
                                      const io::render::RenderMeshBundles& bundles, VisualSystemParams params,
                                      af::ecs::Entity parent, bool no_frustum_cull, bool no_shadows,
                                      const InstanceDescriptor& instance, std::size_t& mesh_counter) {
  // The same index goes on the entity and into the tags of its parts, so a mesh part can be
  // matched to its geometry.
  const render_toolkit::scene_selection::VisualEntityIndex index{instance.scene_entity, geometry_index};
  const af::ecs::Entity entity =
      params.commands
          .spawn(geometry_pose(geometry), af::transform::Visibility{}, index, af::transform::ChildOf{parent})
          .id();
  // A hidden infinite plane still yields an entity with pose and index, but gets no meshes and
  // leaves mesh_counter alone.
  if (geometry.shape == ShapeType::InfinitePlane && !instance.show_infinite_planes) return entity;

  const std::uint32_t group = render_group(geometry, instance.world_count);
  const std::optional<af::mesh::VisibilityRange> range = visibility_range(geometry, params.visual_config, instance);
  render_toolkit::spawn::mesh::VisualMeshes visual;
  visual.local = bundles.transform;
  visual.group = group;
  // Each part is taken by value: the bundles are const, so the copy is changed and then moved into
  // the batch.
  for (render_toolkit::scene::RenderMeshBundle part : bundles.parts) {
    part.visibility_range = range;
    part.selection = render_toolkit::scene::SelectionTags{
        .index = index,
        .batch = {.world_index = instance.world_index, .visual_index = geometry_index, .group = group},
        .segmentation = {.tag = static_cast<std::uint32_t>(geometry_index)}};
    part.no_frustum_culling = no_frustum_cull;
    part.not_shadow_caster = no_shadows;
    visual.bundles.push_back(std::move(part));
  }
  // Added to, not assigned, so the caller can carry one counter through many geometries.
  mesh_counter += render_toolkit::spawn::mesh::spawn_visual_mesh(visual, params.commands, entity, instance.world_index);
  return entity;
}

}  // namespace tarvenapp::visual
