/*
 * Picking backend that tests pointers against mesh triangles. For a pointer over a window, each
 * active camera drawing to that window turns the cursor into a world-space ray, cast gathers the
 * visible meshes it meets, and the result leaves as one PointerHits message per pointer and
 * camera. The system runs in PickingBackend, after the pointer has been updated and before
 * update_hover consumes the messages.
 */
#include "app_framework/picking/mesh_picking.hpp"

#include <algorithm>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/picking/hit.hpp"
#include "app_framework/picking/picking_plugin.hpp"
#include "app_framework/render/render_layers.hpp"
#include "app_framework/transform/visibility.hpp"
#include "app_framework/window/window.hpp"

namespace app_framework::picking {

namespace {

using Cameras = ecs::Query<std::tuple<ecs::Entity, render::Camera, render::Projection, transform::GlobalTransform,
                                      ecs::Maybe<render::RenderLayers>>>;
using Meshes = ecs::Query<std::tuple<ecs::Entity, mesh::Mesh3d, transform::GlobalTransform,
                                     ecs::Maybe<transform::InheritedVisibility>, ecs::Maybe<render::RenderLayers>>>;

// An entity without RenderLayers counts as being on the default layers. The fallback is static
// because the function returns a reference that must outlive the call.
const render::RenderLayers& layers_or_default(const render::RenderLayers* layers) {
  static const render::RenderLayers kDefault;
  return layers ? *layers : kDefault;
}

/// Every mesh the camera sees that the ray meets, nearest first.
std::vector<std::pair<ecs::Entity, HitData>> cast(const Ray3d& ray, ecs::Entity camera,
                                                  const render::RenderLayers& camera_layers, const Meshes& meshes,
                                                  const asset::Assets<mesh::Mesh>& store) {
  std::vector<std::pair<ecs::Entity, HitData>> picks;
  meshes.for_each([&](ecs::Entity entity, const mesh::Mesh3d& shown, const transform::GlobalTransform& global,
                      const transform::InheritedVisibility* visibility, const render::RenderLayers* layers) {
    // A mesh without the visibility component is treated as visible; one that has it must be
    // marked visible.
    if (visibility && !visibility->visible) return;
    if (!layers_or_default(layers).intersects(camera_layers)) return;
    const mesh::Mesh* m = store.get(shown.handle.id());
    // The handle may refer to a mesh that is not in the store, in which case the entity can't be
    // hit.
    if (!m) return;
    if (const std::optional<RayMeshHit> hit = ray_mesh_intersection(ray, *m, global.affine))
      picks.push_back({entity, HitData{camera, hit->distance, hit->position, hit->normal}});
  });
  // update_hover takes the first pick, so this order decides what is hovered. The stable sort
  // leaves equal depths in query order.
  std::ranges::stable_sort(picks, {}, [](const auto& pick) { return pick.second.depth; });
  return picks;
}

void mesh_picking(ecs::Query<std::tuple<PointerId, PointerLocation>> pointers, Cameras cameras, Meshes meshes,
                  ecs::Query<window::Window> windows, app::Res<asset::Assets<mesh::Mesh>> store,
                  app::MessageWriter<PointerHits> hits) {
  pointers.for_each([&](const PointerId& pointer, const PointerLocation& location) {
    if (!location.location) return;
    const auto window = windows.get(location.location->window);
    // The location may name a window that the query no longer finds.
    if (!window) return;
    const window::Window& w = std::get<0>(*window);
    // Viewports are measured in physical pixels while the pointer position is logical, so it is
    // scaled first: (100, 50) at scale factor 2 becomes (200, 100).
    const Eigen::Vector2f cursor = location.location->position * w.resolution.scale_factor();
    cameras.for_each([&](ecs::Entity entity, const render::Camera& camera, const render::Projection& projection,
                         const transform::GlobalTransform& global, const render::RenderLayers* layers) {
      // A camera without a window target yields nullopt, which never equals the pointer's window,
      // so it is skipped here too.
      if (!camera.is_active || target_window(camera) != location.location->window) return;
      // No ray comes back when the cursor is outside the camera's viewport, which is how
      // split-screen cameras ignore each other's area.
      const std::optional<Ray3d> ray = viewport_ray(projection, global.affine, window_viewport(camera, w), cursor);
      if (!ray) return;
      // Written even when cast finds nothing; update_hover passes over messages with empty picks.
      hits.write({pointer, camera.order, cast(*ray, entity, layers_or_default(layers), meshes, *store)});
    });
  });
}

}  // namespace

void MeshPickingPlugin::build(app::App& app) {
  // The messages and set ordering come from PickingPlugin, so it is added when the app doesn't
  // have it yet.
  if (!app.is_plugin_added<PickingPlugin>()) app.add_plugins(PickingPlugin{});
  app.add_systems(app::PreUpdate, app::system("mesh_picking", mesh_picking).in_set(PickingBackend));
}

}  // namespace app_framework::picking
