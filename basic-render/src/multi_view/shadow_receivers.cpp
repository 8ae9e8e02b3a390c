// What a batched view draws is its batched meshes (DrawMultiView skips every other item of
// its phase), so only they can receive shadows there: the view says whether one does.
#include "app_framework/ecs/query.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/pbr/shadows.hpp"
#include "app_framework/pbr/view_meshes.hpp"
#include "basic_render/multi_view.hpp"
#include "multi_view_systems.hpp"

namespace basic_render {

using namespace app_framework;

void mark_batched_view_shadow_receivers(ecs::World& render) {
  const auto& instances = render.resource<mesh::RenderMeshInstances>();
  for (auto [view, meshes] :
       ecs::query<std::tuple<ecs::Entity, pbr::ViewMeshes>, ecs::With<ExtractedBatchCamera>>(render).items()) {
    bool any = false;
    for (ecs::Entity entity : meshes.visible) {
      const mesh::RenderMeshInstance* instance = instances.get(entity);
      any = any || (instance && instance->shadow_receiver && render.has<BatchedTransform>(entity));
    }
    render.insert(view, pbr::ViewShadowReceivers{any});
  }
}

}  // namespace basic_render
