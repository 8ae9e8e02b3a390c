// The batch uniforms: every batched camera's clip-from-world matrices and every batched
// mesh's world-from-local matrices, one slot per view or world, with their offsets and
// one bind group over each buffer.
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "basic_render/multi_view.hpp"
#include "multi_view_systems.hpp"

namespace basic_render {

using namespace app_framework;

void prepare_batch_view_uniforms(ecs::World& render) {
  auto& matrices = render.resource<BatchViewUniformBuffer>().matrices;
  matrices.clear();
  for (auto [camera, extracted] : ecs::query<std::tuple<ecs::Entity, ExtractedBatchCamera>>(render).items()) {
    BatchUniformOffsets offsets;
    for (std::size_t i = 0; i < extracted.view_count; ++i)
      offsets.offsets.push_back(matrices.push(extracted.clip_from_worlds[i]));
    render.insert(camera, std::move(offsets));
  }
  matrices.write_buffer(render::render_device(render));
}

void prepare_batch_mesh_uniforms(ecs::World& render) {
  auto& matrices = render.resource<BatchMeshUniformBuffer>().matrices;
  matrices.clear();
  for (auto [mesh, batched] : ecs::query<std::tuple<ecs::Entity, BatchedTransform>>(render).items()) {
    BatchUniformOffsets offsets;
    for (const transform::Transform& transform : batched.transforms)
      offsets.offsets.push_back(matrices.push(world_from_local(transform)));
    render.insert(mesh, std::move(offsets));
  }
  matrices.write_buffer(render::render_device(render));
}

namespace {

constexpr std::uint64_t matrix_bytes = 64;

/// One bind group over `matrices`, or null while nothing was written.
std::shared_ptr<render::BindGroup> matrix_group(ecs::World& render, const render::DynamicUniformBuffer& matrices,
                                                const std::shared_ptr<render::BindGroupLayout>& layout,
                                                std::string label) {
  if (!matrices.buffer()) return nullptr;
  return render::BindGroup::create(render::render_device(render), std::move(label), layout,
                                   {{0, matrices.binding(matrix_bytes)}});
}

}  // namespace

void prepare_batch_view_bindgroup(ecs::World& render) {
  const auto& pipeline = render.resource<BatchRenderPipeline>();
  const auto& matrices = render.resource<BatchViewUniformBuffer>().matrices;
  for (ecs::Entity camera : ecs::query<ecs::Entity, ecs::With<ExtractedBatchCamera>>(render).entities()) {
    auto group = matrix_group(render, matrices, pipeline.view_layout, "batch view uniform");
    if (!group) return;
    render.insert(camera, BatchUniformBindGroup{std::move(group)});
  }
}

void prepare_batch_mesh_bindgroup(ecs::World& render) {
  const auto& pipeline = render.resource<BatchRenderPipeline>();
  const auto group =
      matrix_group(render, render.resource<BatchMeshUniformBuffer>().matrices, pipeline.mesh_layout, "batch mesh uniform");
  if (!group) return;
  for (ecs::Entity mesh : ecs::query<ecs::Entity, ecs::With<BatchedTransform>>(render).entities())
    render.insert(mesh, BatchUniformBindGroup{group});
}

}  // namespace basic_render
