// The batch matrices: every batched camera's clip-from-world matrices and every batched
// mesh's world-from-local matrices, one slot per view or world, each entity's slots in
// one block, with their offsets and one bind group over each buffer whose window holds a
// block.
#include <algorithm>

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
  auto& uniforms = render.resource<BatchMeshUniformBuffer>();
  uniforms.matrices.clear();
  std::size_t slots = render.resource<BatchSceneCount>().count;
  for (auto [mesh, batched] : ecs::query<std::tuple<ecs::Entity, BatchedTransform>>(render).items())
    slots = std::max(slots, batched.transforms.size());
  uniforms.slots_per_mesh = static_cast<std::uint32_t>(slots);
  for (auto [mesh, batched] : ecs::query<std::tuple<ecs::Entity, BatchedTransform>>(render).items()) {
    BatchUniformOffsets offsets;
    for (const transform::Transform& transform : batched.transforms)
      offsets.offsets.push_back(uniforms.matrices.push(world_from_local(transform)));
    // Every block as large as the window the shared bind group gives it.
    for (std::size_t unused = batched.transforms.size(); unused < slots; ++unused)
      uniforms.matrices.push(Eigen::Matrix4f::Zero().eval());
    render.insert(mesh, std::move(offsets));
  }
  uniforms.matrices.write_buffer(render::render_device(render));
}

namespace {

constexpr std::uint64_t matrix_bytes = 64;

/// One bind group over `slots` slots of `matrices` (up to the end of the last one's
/// matrix, where the last block's bytes end), or null while nothing was written or the
/// window is empty.
std::shared_ptr<render::BindGroup> matrix_group(ecs::World& render, const render::DynamicUniformBuffer& matrices,
                                                const std::shared_ptr<render::BindGroupLayout>& layout,
                                                std::string label, std::size_t slots) {
  if (!matrices.buffer() || slots == 0) return nullptr;
  return render::BindGroup::create(render::render_device(render), std::move(label), layout,
                                   {{0, matrices.binding((slots - 1) * matrices.alignment() + matrix_bytes)}});
}

}  // namespace

void prepare_batch_view_bindgroup(ecs::World& render) {
  const auto& pipeline = render.resource<BatchRenderPipeline>();
  const auto& matrices = render.resource<BatchViewUniformBuffer>().matrices;
  for (auto [camera, extracted] : ecs::query<std::tuple<ecs::Entity, ExtractedBatchCamera>>(render).items()) {
    auto group = matrix_group(render, matrices, pipeline.view_layout, "batch view uniform", extracted.view_count);
    if (!group) {
      render.remove<BatchUniformBindGroup>(camera);
      continue;
    }
    render.insert(camera, BatchUniformBindGroup{std::move(group), static_cast<std::uint32_t>(extracted.view_count)});
  }
}

void prepare_batch_mesh_bindgroup(ecs::World& render) {
  const auto& pipeline = render.resource<BatchRenderPipeline>();
  const auto& uniforms = render.resource<BatchMeshUniformBuffer>();
  const auto group =
      matrix_group(render, uniforms.matrices, pipeline.mesh_layout, "batch mesh uniform", uniforms.slots_per_mesh);
  if (!group) return;
  for (ecs::Entity mesh : ecs::query<ecs::Entity, ecs::With<BatchedTransform>>(render).entities())
    render.insert(mesh, BatchUniformBindGroup{group, uniforms.slots_per_mesh});
}

}  // namespace basic_render
