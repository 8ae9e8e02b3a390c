// Extraction (ExtractSchedule): lights, the ambient light, meshes whose mesh changed (for
// the dirty-specialisation tracker), and each 3-D camera's fog, skybox and environment map.
#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/view.hpp"
#include "pbr_render.hpp"

namespace app_framework::pbr {

namespace {

// Appends the visible lights of one kind and never clears the list, so extract_pbr can gather
// three kinds into it.
template <class L>
void extract_light_kind(ecs::World& main, std::vector<ExtractedLight>& out) {
  for (auto [entity, light, global, visible] :
       ecs::query<std::tuple<ecs::Entity, L, transform::GlobalTransform, transform::InheritedVisibility>>(main).items()) {
    if (!visible.visible) continue;
    const auto* layers = main.get<render::RenderLayers>(entity);
    const auto* cascades = main.get<CascadeShadowConfig>(entity);
    // A light without render layers gets the default ones, and one without a cascade configuration
    // carries none.
    out.push_back({light, global.affine, layers ? *layers : render::RenderLayers(),
                   cascades ? std::optional(*cascades) : std::nullopt});
  }
}

/// A mesh whose mesh asset changed gets its pipelines again (its layout may differ).
void mark_changed_meshes(ecs::World& render) {
  DirtySpecializations& dirty = render.init_resource<DirtySpecializations>();
  // The map is keyed by render-world entity, which is what the dirty set stores.
  for (const auto& [twin, instance] : render.resource<mesh::RenderMeshInstances>().instances)
    if (instance.mesh != instance.previous_mesh) dirty.changed_renderables.insert(twin);
}

// Brings each camera's twin in the render world in line with the camera: what the camera has is
// inserted, what it lacks is removed.
void extract_camera_lighting(ecs::World& main, ecs::World& render) {
  for (auto [origin, twin] :
       ecs::query<std::tuple<ecs::Entity, render::RenderEntity>, ecs::With<render::Camera3d>>(main).items()) {
    if (!render.is_alive(twin.id)) continue;
    auto copy = [&]<class C>(std::type_identity<C>) {
      // The remove matters when a component was taken off the camera since the last run; the twin
      // would otherwise keep the old value.
      if (const C* value = main.get<C>(origin)) render.insert(twin.id, *value);
      else render.remove<C>(twin.id);
    };
    copy(std::type_identity<DistanceFog>{});
    copy(std::type_identity<Skybox>{});
    // The camera's own map, else the first probe whose unit cube holds the eye.
    const EnvironmentMapLight* map = main.get<EnvironmentMapLight>(origin);
    // A camera without a transform has no eye position, so no probe is searched for it.
    if (!map)
      if (const auto* eye = main.get<transform::GlobalTransform>(origin))
        for (auto [probe, light, global] :
             ecs::query<std::tuple<ecs::Entity, EnvironmentMapLight, transform::GlobalTransform>, ecs::With<LightProbe>>(main)
                 .items()) {
          // The inverse takes the eye into the probe's own space, so the probe's scale sets its
          // reach. For a probe at the origin scaled by 10, an eye at x = 4 lands at 0.4 and is
          // inside, one at x = 6 lands at 0.6 and is outside.
          const Eigen::Vector3f local = global.affine.inverse() * eye->translation();
          if (local.cwiseAbs().maxCoeff() <= 0.5f) {
            map = main.get<EnvironmentMapLight>(probe);
            // Where probes overlap, the query's order decides, not distance or size.
            break;
          }
        }
    if (map) render.insert(twin.id, ViewEnvironmentMap{*map});
    else render.remove<ViewEnvironmentMap>(twin.id);
  }
}

}  // namespace

void clear_mesh_materials(ecs::World& render) { render.resource<RenderMeshMaterials>().materials.clear(); }

void extract_pbr(ecs::World& render) {
  ecs::World& main = *render.resource<render::MainWorld>().world;
  ExtractedLights& lights = render.init_resource<ExtractedLights>();
  // The resource persists between runs, so last run's lights must go before the three kinds are
  // appended.
  lights.lights.clear();
  extract_light_kind<DirectionalLight>(main, lights.lights);
  extract_light_kind<PointLight>(main, lights.lights);
  extract_light_kind<SpotLight>(main, lights.lights);
  lights.ambient = main.get_resource<AmbientLight>() ? *main.get_resource<AmbientLight>() : AmbientLight{};
  // Handed the same DirtySpecializations that mark_changed_meshes then adds to.
  render.init_resource<PendingMeshMaterialQueues>().promote_to_dirty(render.init_resource<DirtySpecializations>());
  mark_changed_meshes(render);
  extract_camera_lighting(main, render);
}

}  // namespace app_framework::pbr
