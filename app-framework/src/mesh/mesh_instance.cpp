#include "app_framework/mesh/mesh_instance.hpp"

#include "app_framework/ecs/query.hpp"
#include "app_framework/render/render_plugin.hpp"

namespace app_framework::mesh {

void extract_meshes(ecs::World& render) {
  ecs::World& main = *render.resource<render::MainWorld>().world;
  RenderMeshInstances& out = render.init_resource<RenderMeshInstances>();
  std::map<ecs::Entity, RenderMeshInstance> last = std::exchange(out.instances, {});
  for (auto [origin, mesh, global, visible, twin] :
       ecs::query<std::tuple<ecs::Entity, Mesh3d, transform::GlobalTransform, transform::InheritedVisibility,
                             render::RenderEntity>>(main)
           .items()) {
    if (!visible.visible || !render.is_alive(twin.id)) continue;
    RenderMeshInstance instance;
    instance.world_from_local = global.affine;
    auto previous = last.find(twin.id);
    instance.previous_world_from_local = previous != last.end() ? previous->second.world_from_local : global.affine;
    instance.mesh = mesh.handle.id();
    instance.previous_mesh = previous != last.end() ? previous->second.mesh : instance.mesh;
    if (const auto* layers = main.get<render::RenderLayers>(origin)) instance.layers = *layers;
    instance.shadow_caster = !main.has<NotShadowCaster>(origin);
    instance.shadow_receiver = !main.has<NotShadowReceiver>(origin);
    instance.frustum_culling = !main.has<NoFrustumCulling>(origin);
    if (const auto* range = main.get<VisibilityRange>(origin)) instance.visibility_range = *range;
    out.instances.emplace(twin.id, std::move(instance));
  }
}

}  // namespace app_framework::mesh
