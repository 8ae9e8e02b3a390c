// Queueing of the override phases, and each override view's depth texture.
#include "app_framework/ecs/query.hpp"
#include "app_framework/mesh/render_mesh.hpp"
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/view.hpp"
#include "basic_render/overrides.hpp"
#include "override_systems.hpp"
#include "../multi_view/multi_view_draw.hpp"

namespace basic_render {

using namespace app_framework;

// Rebuilds each phase from the view's visible entities, using the pipelines that specialize_phase
// cached. An entity that cannot be drawn yet is left out and looked at again next frame.
void queue_phase(ecs::World& render) {
  const auto& cache = render.resource<SpecializedOverridePipelineCache>();
  const auto& instances = render.resource<mesh::RenderMeshInstances>();
  const auto& meshes = render.resource<render::RenderAssets<mesh::RenderMesh>>();
  for (auto [view, mode, view_meshes] :
       ecs::query<std::tuple<ecs::Entity, CameraRenderMode, pbr::ViewMeshes>, ecs::With<OverridePhase>>(render).items()) {
    OverridePhase& phase = *render.get_mut<OverridePhase>(view).value();
    // Cleared before the checks below, so a view that is no longer drawn by the override does not
    // keep last frame's items.
    phase.clear();
    const auto entry = cache.views.find(view);
    const bool batched = render.has<ExtractedBatchCamera>(view);
    if (!drawn_by_override(mode, batched) || entry == cache.views.end()) continue;
    // Batched views choose by mode among the multi-view commands. For the others, whatever is not
    // Segmentation takes the depth command, whose empty group 3 fits the Depth pipeline layout.
    const render::DrawFunctionId draw = batched ? get_batch_render_command(render, mode)
                                        : mode == CameraRenderMode::Segmentation ? segmentation_draw_function(render)
                                                                                 : depth_draw_function(render);
    for (ecs::Entity entity : view_meshes.visible) {
      const auto pipeline = entry->second.find(entity);
      const mesh::RenderMeshInstance* instance = instances.get(entity);
      const mesh::RenderMesh* mesh = instance ? meshes.get(instance->mesh) : nullptr;
      // Without an allocation there are no slabs to build the key from.
      if (pipeline == entry->second.end() || !mesh || !mesh->allocation) continue;
      const auto& indices = mesh->allocation->indices();
      // The first key holds the state that draws can share, the second the mesh. Two entities with
      // the same pipeline and mesh agree in both; a third with another mesh in the same slabs
      // agrees only in the first. A mesh without indices has no index slab.
      phase.add({draw, pipeline->second, mesh->allocation->vertices().slab,
                 indices ? std::optional(indices->slab) : std::nullopt},
                {instance->mesh}, entity);
    }
  }
}

void prepare_override_3d_depth_textures(ecs::World& render) {
  render::RenderDevice& device = render::render_device(render);
  auto& textures = render.resource<render::TextureCache>();
  for (auto [view, pass, camera] :
       ecs::query<std::tuple<ecs::Entity, OverridePass, render::ExtractedCamera3d>>(render).items()) {
    // The camera's usages, and binding where the depth conversion and its resolve sample it.
    const CameraRenderMode* mode = render.get<CameraRenderMode>(view);
    // In a mode that converts depth, convert_override_depth samples this texture, which needs the
    // binding usage on top of the attachment one.
    const std::uint32_t usage = camera.depth_texture_usages | render::TextureUsage::RenderAttachment |
                                (mode && converts_depth(*mode) ? render::TextureUsage::TextureBinding : 0u);
    // The size is that of the override, which extract_cameras lets through only when both sides
    // are non-zero.
    const render::TextureDescriptor descriptor{"override_view_depth_texture", {pass.width, pass.height, 1}, 1,
                                               render::TextureFormat::Depth32Float, usage};
    // Replaced every frame, so a new size or mode takes effect at once; 0.0 is the value
    // override_pass clears the depth to.
    render.insert(view, OverrideDepthTexture{textures.get(device, descriptor), 0.0f});
  }
  for (ecs::Entity view : ecs::query<ecs::Entity, ecs::With<OverrideDepthTexture>, ecs::Without<OverridePass>>(render).entities())
    render.remove<OverrideDepthTexture>(view);
}

}  // namespace basic_render
