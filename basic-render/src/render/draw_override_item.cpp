/*
 * Holds what the override draw commands share: looking up a registered command's id, counting
 * skipped items and drawing a single item. An item that cannot be drawn raises the waiting count,
 * which override_pass compares before and after its draws to tell whether the image is complete.
 */
#include "draw_override_item.hpp"

#include <fmt/format.h>

#include "app_framework/mesh/render_mesh.hpp"
#include "app_framework/pbr/view_meshes.hpp"
#include "app_framework/render/gpu_render.hpp"

namespace basic_render {

using namespace app_framework;

render::DrawFunctionId registered_draw_function(ecs::World& render,
                                                std::optional<render::DrawFunctionId> OverrideDrawCommands::*member,
                                                std::string_view name) {
  const auto* commands = render.get_resource<OverrideDrawCommands>();
  // Faults both when no command was ever registered and when only this one was not.
  if (!commands || !(commands->*member))
    tarven_utils::fault(fmt::format("Draw function {} not found for {}", name, "Opaque3dOverridePass"));
  return *(commands->*member);
}

void count_waiting(ecs::World& render) { ++render.resource<OverridePassCounts>().waiting; }

void draw_override_item(ecs::World& render, render::RenderPass& pass, ecs::Entity view, const OverrideItem& item,
                        const std::function<void(render::RenderPass&)>& bind_group_3, const DrawOverrideMesh& draw) {
  auto pipeline = render::pipeline_cache(render).get_pipeline(item.batch_set_key.pipeline);
  const mesh::RenderMeshInstance* instance = render.resource<mesh::RenderMeshInstances>().get(item.entity);
  const mesh::RenderMesh* mesh =
      instance ? render.resource<render::RenderAssets<mesh::RenderMesh>>().get(instance->mesh) : nullptr;
  // Neither is an error: the pipeline may still be compiling, and the mesh may have gone since the
  // item was queued.
  if (!pipeline || !mesh) return count_waiting(render);
  pass.set_pipeline(pipeline);
  if (!pbr::bind_mesh_view_groups(render, pass, view, item.entity)) return count_waiting(render);
  // Comes after the shared groups, so nothing is bound at index 3 for an item that is skipped.
  bind_group_3(pass);
  if (draw) draw(pass, *mesh, render.resource<mesh::MeshAllocator>());
  else mesh->draw(pass, render.resource<mesh::MeshAllocator>());
}

}  // namespace basic_render
