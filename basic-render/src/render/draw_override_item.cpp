#include "draw_override_item.hpp"

#include "app_framework/mesh/render_mesh.hpp"
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/render/gpu_render.hpp"

namespace basic_render {

using namespace app_framework;

void draw_override_item(ecs::World& render, render::RenderPass& pass, ecs::Entity view, const OverrideItem& item,
                        const std::function<void(render::RenderPass&)>& bind_group_3) {
  auto pipeline = render::pipeline_cache(render).get_pipeline(item.batch_set_key.pipeline);
  const mesh::RenderMeshInstance* instance = render.resource<mesh::RenderMeshInstances>().get(item.entity);
  const mesh::RenderMesh* mesh =
      instance ? render.resource<render::RenderAssets<mesh::RenderMesh>>().get(instance->mesh) : nullptr;
  if (!pipeline || !mesh) return;
  pass.set_pipeline(pipeline);
  if (!pbr::bind_mesh_view_groups(render, pass, view, item.entity)) return;
  bind_group_3(pass);
  mesh->draw(pass, render.resource<mesh::MeshAllocator>());
}

}  // namespace basic_render
