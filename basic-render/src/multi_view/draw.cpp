// DrawMultiView: each item of a batched view is drawn once for all views, instance h
// for view h, in the view's tile, with the view's camera matrix and the mesh's matrix of
// that world (slot h of the blocks groups 4 and 5 point at); nothing else changes between
// the items. A mesh with detail levels is drawn at the level each view needs, one draw
// per run of views at the same level (detail_level.hpp).
#include <algorithm>
#include <array>
#include <vector>

#include "app_framework/pbr/material_plugin.hpp"
#include "basic_render/detail_level.hpp"
#include "basic_render/multi_view.hpp"
#include "basic_render/segmentation.hpp"
#include "multi_view_draw.hpp"
#include "../render/draw_override_item.hpp"

namespace basic_render {

using namespace app_framework;

namespace {

/// The push constants of batch_render.vert: the grid and a slot's size in vec4s.
struct BatchGrid {
  std::uint32_t columns = 0, rows = 0, slot_vec4s = 0, unused = 0;
};
static_assert(sizeof(BatchGrid) == batch_grid_bytes);

/// Draws instances 0 … views − 1 of `mesh`, each run of consecutive views that choose the
/// same detail level in one draw from its first instance (gl_InstanceIndex counts from
/// firstInstance, so each instance keeps its tile and slots). A mesh without levels, or
/// without its batched transforms, is drawn whole in one draw.
void draw_detail_levels(render::RenderPass& pass, const mesh::RenderMesh& mesh, const mesh::MeshAllocator& allocator,
                        const ExtractedBatchCamera& camera, const BatchedTransform* batched, std::size_t views) {
  const auto draw = [&](std::size_t level, std::size_t first, std::size_t end) {
    const mesh::RenderMesh& drawn = level == 0 ? mesh : mesh.detail_levels[level - 1].mesh;
    drawn.draw(pass, allocator, static_cast<std::uint32_t>(end - first), static_cast<std::uint32_t>(first));
  };
  if (mesh.detail_levels.empty() || !mesh.aabb || !batched || batched->transforms.size() < views)
    return draw(0, 0, views);
  std::vector<float> deviations;
  for (const mesh::RenderDetailLevel& level : mesh.detail_levels) deviations.push_back(level.deviation);
  std::size_t first = 0, run_level = 0;
  for (std::size_t h = 0; h < views; ++h) {
    const std::size_t level = choose_detail_level(deviations, *mesh.aabb, world_from_local(batched->transforms[h]),
                                                  camera.clip_from_worlds[h], camera.physical_size);
    if (h > 0 && level != run_level) {
      draw(run_level, first, h);
      first = h;
    }
    run_level = level;
  }
  draw(run_level, first, views);
}

void draw_multi_view(ecs::World& render, render::RenderPass& pass, ecs::Entity view, const OverrideItem& item,
                     const std::function<void(render::RenderPass&)>& bind_group_3) {
  const auto* camera = render.get<ExtractedBatchCamera>(view);
  const auto* view_offsets = render.get<BatchUniformOffsets>(view);
  const auto* view_group = render.get<BatchUniformBindGroup>(view);
  const auto* mesh_offsets = render.get<BatchUniformOffsets>(item.entity);
  const auto* mesh_group = render.get<BatchUniformBindGroup>(item.entity);
  // A mesh before its first upload has no offsets: skipped, not drawn with stale ones. A
  // mesh that is not batched is never drawn in a batched view.
  if (!camera || !view_offsets || !view_group) return count_waiting(render);
  if (!mesh_offsets || !mesh_group) {
    if (render.has<BatchedTransform>(item.entity)) count_waiting(render);
    return;
  }
  // A mesh with fewer worlds than the camera has views is drawn into its worlds' tiles.
  const std::size_t views = std::min({camera->view_count, view_offsets->offsets.size(), mesh_offsets->offsets.size(),
                                      std::size_t{view_group->slots}, std::size_t{mesh_group->slots}});
  if (views == 0) return;
  const BatchGrid grid{camera->columns, camera->rows,
                       static_cast<std::uint32_t>(render.resource<BatchViewUniformBuffer>().matrices.alignment() / 16)};
  draw_override_item(render, pass, view, item, bind_group_3,
                     [&](render::RenderPass& p, const mesh::RenderMesh& mesh, const mesh::MeshAllocator& allocator) {
                       const std::uint32_t width = camera->physical_size[0] * grid.columns;
                       const std::uint32_t height = camera->physical_size[1] * grid.rows;
                       p.set_viewport(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f);
                       p.set_scissor_rect(0, 0, width, height);
                       p.set_bind_group(4, view_group->group, {view_offsets->offsets[0]});
                       p.set_bind_group(5, mesh_group->group, {mesh_offsets->offsets[0]});
                       p.set_push_constants(0, std::as_bytes(std::span(&grid, 1)));
                       draw_detail_levels(p, mesh, allocator, *camera, render.get<BatchedTransform>(item.entity), views);
                     });
}

void draw_material(ecs::World& render, render::RenderPass& pass, ecs::Entity view, const OverrideItem& item) {
  const pbr::PreparedMaterial* material = render.resource<pbr::RenderMeshMaterials>().get(item.entity);
  if (!material) return count_waiting(render);
  draw_multi_view(render, pass, view, item,
                  [&](render::RenderPass& p) { p.set_bind_group(3, material->bind_group); });
}

void draw_multi_view_segmentation(ecs::World& render, render::RenderPass& pass, ecs::Entity view, const OverrideItem& item) {
  const auto* offset = render.get<SegmentationOffset>(item.entity);
  const auto* group = render.get_resource<SegmentationBindGroup>();
  if (!offset || !group) return count_waiting(render);
  draw_multi_view(render, pass, view, item,
                  [&](render::RenderPass& p) { p.set_bind_group(3, group->group, {offset->offset}); });
}

void draw_empty(ecs::World& render, render::RenderPass& pass, ecs::Entity view, const OverrideItem& item) {
  const auto& empty = render.resource<OverridePipeline>().empty_group;
  draw_multi_view(render, pass, view, item, [&](render::RenderPass& p) { p.set_bind_group(3, empty); });
}

}  // namespace

void register_batch_draw_functions(ecs::World& render) {
  auto& functions = render.init_resource<OverrideDrawFunctions>();
  auto& commands = render.init_resource<OverrideDrawCommands>();
  commands.batch_material = functions.add("DrawMultiViewMaterial", &draw_material);
  commands.batch_segmentation = functions.add("DrawMultiViewSegmentation", &draw_multi_view_segmentation);
  commands.batch_empty = functions.add("DrawMultiViewEmpty", &draw_empty);
}

render::DrawFunctionId get_batch_render_command(ecs::World& render, CameraRenderMode mode) {
  switch (mode) {
    case CameraRenderMode::Segmentation:
      return registered_draw_function(render, &OverrideDrawCommands::batch_segmentation, "DrawMultiViewSegmentation");
    case CameraRenderMode::Depth:
      return registered_draw_function(render, &OverrideDrawCommands::batch_empty, "DrawMultiViewEmpty");
    case CameraRenderMode::Color:
    case CameraRenderMode::ColorDepth:
      break;
  }
  return registered_draw_function(render, &OverrideDrawCommands::batch_material, "DrawMultiViewMaterial");
}

}  // namespace basic_render
