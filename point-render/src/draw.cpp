// Queueing of clouds into the transparent phase of the 3-D views that see them, and
// their draw: one instanced draw of the quad, one instance per point.
#include "draw.hpp"

#include <fmt/format.h>

#include "app_framework/ecs/query.hpp"
#include "app_framework/mesh/render_mesh.hpp"
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/view.hpp"
#include "point_render/default_pipeline.hpp"
#include "point_render/gpu.hpp"

namespace point_render {

using namespace app_framework;

void init_default_point_cloud_pipeline(ecs::World& render) {
  render.insert_resource(
      DefaultPointCloudPipeline{render.resource<pbr::MeshPipeline>(), render.resource<PointCloudLayouts>().points_layout});
}

void queue_default_point_clouds(ecs::World& render) {
  const auto* draw = render.get_resource<PointCloudDrawFunction>();
  if (!draw) tarven_utils::fault(fmt::format("Draw function {} not found for {}", "draw_point_cloud", "Transparent3d"));
  const DefaultPointCloudPipeline& pipeline = render.resource<DefaultPointCloudPipeline>();
  auto& pipelines = render.resource<PointCloudPipelines>();
  const auto& instances = render.resource<mesh::RenderMeshInstances>();
  const auto& meshes = render.resource<render::RenderAssets<mesh::RenderMesh>>();
  render::PipelineCache& cache = render::pipeline_cache(render);
  for (auto [view, view_meshes, extracted] :
       ecs::query<std::tuple<ecs::Entity, pbr::ViewMeshes, render::ExtractedView>,
                  ecs::With<render::SortedRenderPhase<render::Transparent3d>>>(render)
           .items()) {
    auto& phase = *render.get_mut<render::SortedRenderPhase<render::Transparent3d>>(view).value();
    const pbr::MeshPipelineKey view_key = view_meshes.key | pbr::MeshPipelineKey::from_blend_mode(pbr::BlendModeKey::Alpha);
    const Eigen::Matrix4f view_from_world = extracted.world_from_view.inverse().matrix();
    bool queued = false;
    for (ecs::Entity entity : view_meshes.visible) {
      const auto* transform = render.get<PointCloudTransform>(entity);
      const mesh::RenderMeshInstance* instance = instances.get(entity);
      const mesh::RenderMesh* mesh = instance ? meshes.get(instance->mesh) : nullptr;
      if (!transform || !mesh) continue;
      const render::CachedPipelineId id = pipelines.pipelines.specialize(
          cache, {mesh->layout, view_key}, [&](const auto& k) { return pipeline.specialize(k.second, k.first); });
      // Sorted by the cloud's origin, like a blended mesh by its centre.
      const float z = (view_from_world * transform->world_from_local.col(3)).z();
      phase.add({entity, z, id, draw->id});
      queued = true;
    }
    if (queued) phase.sort();
  }
}

void draw_point_cloud(ecs::World& render, render::RenderPass& pass, ecs::Entity view,
                      const render::Transparent3dItem& item) {
  const auto* gpu = render.get<GpuPointCloud>(item.entity);
  const mesh::RenderMeshInstance* instance = render.resource<mesh::RenderMeshInstances>().get(item.entity);
  const mesh::RenderMesh* mesh =
      instance ? render.resource<render::RenderAssets<mesh::RenderMesh>>().get(instance->mesh) : nullptr;
  auto pipeline = render::pipeline_cache(render).get_pipeline(item.pipeline);
  if (!gpu || gpu->point_count == 0 || !mesh || !pipeline) return;
  pass.set_pipeline(pipeline);
  if (!pbr::bind_mesh_view_groups(render, pass, view, item.entity)) return;
  pass.set_bind_group(3, gpu->bind_group);
  mesh->draw(pass, render.resource<mesh::MeshAllocator>(), gpu->point_count);
}

}  // namespace point_render
