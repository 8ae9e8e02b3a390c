// The linearisation of the batch outputs: one compute dispatch per output per frame,
// after every camera has rendered, into buffers made once per generation of outputs.
#include <fmt/format.h>

#include "app_framework/ecs/query.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "basic_render/overrides.hpp"
#include "batch_render/plugin.hpp"
#include "batch_systems.hpp"
#include "tarven_log/log.hpp"

namespace batch_render {

using namespace app_framework;

namespace {

/// T, t = S / T and S, as the shader reads them.
struct LinearizationUniform {
  // For a 128-pixel texture with 2 tiles a row the three fields are 2, 64 and 128. Their order and
  // 32-bit size are the layout the shader reads.
  std::uint32_t batch_resolution;
  std::uint32_t tile_size;
  std::uint32_t texture_size;
};

/// The last generation a bind-group system built for.
struct IoGeneration {
  // Empty until the first build. An empty optional equals no number, so generation 0 is built as
  // well.
  std::optional<std::uint32_t> seen;
};
// A type of its own because resources are looked up by type: sharing one with the export path
// would let whichever system ran first stop the other from building.
struct ReadBackGeneration {
  std::optional<std::uint32_t> seen;
};

// Four bytes per channel, multiplied in 64 bits from the first factor on so that large grids don't
// overflow. An Rgb output of 128 × 128 takes 3 · 128 · 128 · 4 = 196608 bytes.
std::uint64_t buffer_size(const BatchRenderImage& image) {
  return std::uint64_t{channel_count(image.product)} * image.width * image.height * 4;
}

// Null either when the output has no such image or when the image isn't on the GPU yet; callers
// tell the two apart by looking at the handle.
const render::GpuImage* gpu_image(ecs::World& render, const std::optional<asset::Handle<image::Image>>& handle) {
  return handle ? render.resource<render::RenderAssets<render::GpuImage>>().get(handle->id()) : nullptr;
}

// At least one of `color` and `depth` must be non-null, as the last branch dereferences `depth`
// unchecked. `segmentation` matters only for an output with colour alone, where it picks the
// layout for ids. The layout chosen here has to match the one init_linearization_pipeline gave the
// product's pipeline.
std::shared_ptr<render::BindGroup> create_texture_bind_group(ecs::World& render, const std::shared_ptr<render::Buffer>& buffer,
                                                             const render::GpuImage* color, const render::GpuImage* depth,
                                                             bool segmentation) {
  const auto& pipeline = render.resource<LinearizationPipeline>();
  render::RenderDevice& device = render::render_device(render);
  const render::BufferBinding whole{buffer};
  if (color && depth)
    return render::BindGroup::create(device, "Linearization Color-Depth Textures", pipeline.color_depth_f32_layout,
                                     {{0, whole}, {1, color->view}, {2, depth->view}});
  if (color)
    return render::BindGroup::create(device, "Linearization Color Textures",
                                     segmentation ? pipeline.color_u32_layout : pipeline.color_f32_layout,
                                     {{0, whole}, {1, color->view}});
  return render::BindGroup::create(device, "Linearization Depth Textures", pipeline.depth_f32_layout,
                                   {{0, whole}, {1, depth->view}});
}

/// Targets for every output over `buffers` (made when null), or nothing while a GPU
/// image is not prepared yet.
std::optional<std::vector<LinearizationTarget>> make_targets(ecs::World& render, std::size_t count,
                                                             std::vector<std::shared_ptr<render::Buffer>>& buffers) {
  const auto& images = render.resource<LinearizationInputs>().images;
  std::vector<LinearizationTarget> targets;
  // `count` must not exceed the size of `images` or of `buffers`, since both are indexed without a
  // check.
  for (std::size_t i = 0; i < count; ++i) {
    const BatchRenderImage& image = images[i];
    const render::GpuImage* color = gpu_image(render, image.color);
    const render::GpuImage* depth = gpu_image(render, image.depth);
    // One missing image gives up the whole set, so callers never publish targets for part of a
    // generation and can simply call again next frame.
    if ((image.color && !color) || (image.depth && !depth)) return std::nullopt;
    // The export path passes null entries and gets new buffers through the reference; the
    // read-back path passes buffers it has already checked, which are kept.
    if (!buffers[i])
      buffers[i] = render::Buffer::create(
          render::render_device(render),
          {"linearization buffer io", buffer_size(image),
           render::BufferUsage::Storage | render::BufferUsage::CopyDst | render::BufferUsage::CopySrc});
    targets.push_back({i, create_texture_bind_group(render, buffers[i], color, depth,
                                                    image.product == BatchOutputFormat::Segmentation),
                       image.width, image.height, image.product});
  }
  return targets;
}

render::BindGroupLayoutEntry storage_entry() {
  return {0, render::ShaderStages::Compute, render::StorageBufferBinding{}};
}
// Binding 0 is taken by the storage buffer, so textures start at 1; with both colour and depth,
// depth comes at 2.
render::BindGroupLayoutEntry texture_entry(std::uint32_t binding) {
  return {binding, render::ShaderStages::Compute, render::SampledTextureBinding{}};
}

}  // namespace

// An image the output doesn't have is no obstacle: a depth-only output needs just its depth drawn.
// Without the record of drawn images the answer is false.
bool drawn_whole(ecs::World& render, const BatchRenderImage& image) {
  const auto* drawn = render.get_resource<basic_render::DrawnOverrideImages>();
  if (!drawn) return false;
  return (!image.color || drawn->contains(image.color->id())) && (!image.depth || drawn->contains(image.depth->id()));
}

void extract_batch_render_outputs(ecs::World& render) {
  const ecs::World& main = *render.resource<render::MainWorld>().world;
  const auto* outputs = main.get_resource<BatchRenderOutputs>();
  if (!outputs) return;
  auto* inputs = render.get_resource<LinearizationInputs>();
  // The inputs are copied only when something changed. The size is compared as well because
  // outputs can be appended within one generation. A change of `world_count` alone isn't noticed,
  // so it has to be set by the time the copy is made.
  if (inputs && inputs->generation == outputs->generation && inputs->images.size() == outputs->images.size()) return;
  render.insert_resource(LinearizationInputs{outputs->images, outputs->generation, outputs->world_count != 0});
}

void export_buffer_to_main_world(ecs::World& render) {
  // The copied resource shares the GPU buffers through their shared pointers, but its `linearized`
  // flags are a snapshot from this moment. The storage resource has to exist already.
  render.resource<render::MainWorld>().world->insert_resource(render.resource<ComputeStorageBuffer>());
  TARVEN_LOG_INFO("batch_render", "Export GPU buffer to main world...");
}

// Has to run before the bind-group systems and the dispatch, which read the pipeline resource
// without checking for it.
void init_linearization_pipeline(ecs::World& render) {
  render::RenderDevice& device = render::render_device(render);
  LinearizationPipeline pipeline;
  pipeline.color_f32_layout = render::BindGroupLayout::create(device, "color_f32_layout", {storage_entry(), texture_entry(1)});
  pipeline.color_u32_layout = render::BindGroupLayout::create(device, "color_u32_layout", {storage_entry(), texture_entry(1)});
  pipeline.depth_f32_layout = render::BindGroupLayout::create(device, "depth_f32_layout", {storage_entry(), texture_entry(1)});
  pipeline.color_depth_f32_layout = render::BindGroupLayout::create(
      device, "color_depth_f32_layout", {storage_entry(), texture_entry(1), texture_entry(2)});
  pipeline.para_uniform = render::BindGroupLayout::create(
      device, "para_uniform", {{0, render::ShaderStages::Compute, render::UniformBufferBinding{}}});
  render::PipelineCache& cache = render::pipeline_cache(render);
  // Every listed product gets a pipeline, which the lookup in linearization_compute relies on: a
  // product left out of `all_products` would fault there.
  for (BatchOutputFormat product : all_products) {
    const auto& texture_layout = product == BatchOutputFormat::Segmentation           ? pipeline.color_u32_layout
                                 : product == BatchOutputFormat::RgbDepth               ? pipeline.color_depth_f32_layout
                                 : product == BatchOutputFormat::LinearUnnormalizedDepth ? pipeline.depth_f32_layout
                                                                                         : pipeline.color_f32_layout;
    // Only queued here; the id is kept and the dispatch asks for the compiled pipeline later. The
    // layout order fixes the group numbers: textures and buffer are group 0, parameters group 1.
    pipeline.pipelines[product] = cache.queue_compute_pipeline(
        {fmt::format("linearization {}", shader_name(product)),
         {{texture_layout, pipeline.para_uniform}},
         {"batch_render/linearization", "read_texture", {std::string(shader_name(product))}}});
  }
  render.insert_resource(std::move(pipeline));
}

void prepare_io_bind_group(ecs::World& render) {
  const auto* inputs = render.get_resource<LinearizationInputs>();
  auto& seen = render.init_resource<IoGeneration>().seen;
  // Buffers and bind groups are built once per generation; later frames leave here.
  if (!inputs || !inputs->ready || seen == inputs->generation) return;
  std::vector<std::shared_ptr<render::Buffer>> buffers(inputs->images.size());
  auto targets = make_targets(render, inputs->images.size(), buffers);
  if (!targets) return;  // an image is not on the GPU yet: next frame
  ComputeStorageBuffer storage;
  for (const auto& buffer : buffers) storage.buffers.push_back({buffer, buffer->size()});
  render.insert_resource(std::move(storage));
  render.insert_resource(LinearizationTargets{inputs->generation, std::move(*targets)});
  // Recorded only after success, so an early return above leads to another attempt on the next
  // frame.
  seen = inputs->generation;
}

// Packs into the buffers supplied from outside instead of making its own, and keeps its targets in
// a separate resource so both sets can exist side by side.
void prepare_read_back_io_bind_group(ecs::World& render) {
  const auto* inputs = render.get_resource<LinearizationInputs>();
  const auto* read_back = render.get_resource<ComputeReadbackBuffers>();
  auto& seen = render.init_resource<ReadBackGeneration>().seen;
  if (!inputs || !inputs->ready || !read_back || seen == inputs->generation) return;
  // The first outputs, as many as there are buffers; a buffer that cannot hold its
  // output ends the list there.
  std::size_t count = std::min(inputs->images.size(), read_back->buffers.size());
  for (std::size_t i = 0; i < count; ++i) {
    const auto& buffer = read_back->buffers[i];
    // A null buffer fails the first test and is treated like one that is too small.
    if (buffer && buffer->size() >= buffer_size(inputs->images[i]) && (buffer->usage() & render::BufferUsage::Storage))
      continue;
    TARVEN_LOG_ERROR("batch_render", "Read-back buffer {} cannot hold output {}: {} bytes of storage needed", i, i,
                     buffer_size(inputs->images[i]));
    // Lowering `count` also ends the loop. With three buffers of which the second is too small,
    // `count` becomes 1 and only output 0 is packed.
    count = i;
  }
  std::vector<std::shared_ptr<render::Buffer>> buffers(read_back->buffers.begin(), read_back->buffers.begin() + count);
  auto targets = make_targets(render, count, buffers);
  if (!targets) return;
  render.insert_resource(LinearizationCpuTargets{inputs->generation, std::move(*targets)});
  seen = inputs->generation;
}

// Runs without a generation check, so the groups always carry the generation of the current
// inputs, even while the targets still wait for their images.
void prepare_para_bind_group(ecs::World& render) {
  const auto* inputs = render.get_resource<LinearizationInputs>();
  if (!inputs || !inputs->ready) return;
  render::RenderDevice& device = render::render_device(render);
  const auto& layout = render.resource<LinearizationPipeline>().para_uniform;
  LinearizationParaBindGroup groups{inputs->generation, {}};
  for (const BatchRenderImage& image : inputs->images) {
    // The shader gets one texture size for both axes, so the output must be square; the second
    // test keeps the division below from dividing by zero.
    if (image.width != image.height || image.tiles_per_row == 0)
      tarven_utils::fault(fmt::format("A batch output of {} x {} on {} tiles a row cannot be linearised", image.width,
                                      image.height, image.tiles_per_row));
    const LinearizationUniform uniform{image.tiles_per_row, image.width / image.tiles_per_row, image.width};
    auto buffer = render::Buffer::create(device, {"Compute Buffer Parameters", sizeof(uniform),
                                                  render::BufferUsage::Uniform | render::BufferUsage::CopyDst});
    render::write_buffer(device, buffer, 0, std::as_bytes(std::span(&uniform, 1)));
    // Appended in output order, because the dispatch picks a group by the target's output index.
    groups.groups.push_back(render::BindGroup::create(device, "Compute Buffer Parameters", layout, {{0, render::BufferBinding{buffer}}}));
  }
  render.insert_resource(std::move(groups));
}

// Records one dispatch per target. It uses the read-back targets when read-back is enabled and
// they have been built, and the export targets otherwise.
void linearization_compute(ecs::World& render) {
  const auto* export_targets = render.get_resource<LinearizationTargets>();
  const auto* cpu_targets = render.get_resource<LinearizationCpuTargets>();
  const auto* groups = render.get_resource<LinearizationParaBindGroup>();
  const auto* read_back = render.get_resource<CpuReadBack>();
  // Held batch views drew nothing: their buffers already hold their pictures.
  if (const auto* held = render.get_resource<HeldBatchViews>(); held && held->held) return;
  const bool to_cpu = read_back && read_back->enabled && cpu_targets;
  if (!groups || !(to_cpu || export_targets)) return;
  // Both sides are prepared by separate systems, and the targets can lag behind while images are
  // being uploaded. Pairing different generations could apply the wrong tile sizes or index past
  // the end of the groups.
  const std::uint32_t generation = to_cpu ? cpu_targets->generation : export_targets->generation;
  // Targets of another generation than the parameters wait for their own.
  if (generation != groups->generation) return;
  const auto* inputs = render.get_resource<LinearizationInputs>();
  const std::vector<LinearizationTarget>* targets = to_cpu ? &cpu_targets->targets : &export_targets->targets;
  // The export targets write the storage buffers made with them, of the same generation.
  ComputeStorageBuffer* storage =
      !to_cpu && inputs && render.contains_resource<ComputeStorageBuffer>() ? &render.resource<ComputeStorageBuffer>() : nullptr;
  const auto& pipeline = render.resource<LinearizationPipeline>();
  render::PipelineCache& cache = render::pipeline_cache(render);
  render::ComputePass pass = render::command_encoder(render).begin_compute_pass();
  for (const LinearizationTarget& target : *targets) {
    const auto id = pipeline.pipelines.find(target.product);
    if (id == pipeline.pipelines.end())
      tarven_utils::fault(fmt::format("Missing format :{} pipeline!", variant_name(target.product)));
    auto compiled = cache.get_pipeline(id->second);
    if (!compiled) continue;  // still compiling: the buffer keeps its content this frame
    pass.set_pipeline(compiled);
    pass.set_bind_group(1, groups->groups[target.output]);
    pass.set_bind_group(0, target.bind_group);
    // One group per 8 pixels on each axis, rounded up so that the edge isn't lost: 128 pixels give
    // 16 groups, 100 give 13.
    pass.dispatch_workgroups((target.width + 7) / 8, (target.height + 7) / 8, 1);
    // A batch without worlds has targets but no images yet: nothing of it was drawn.
    if (storage && target.output < storage->buffers.size() && target.output < inputs->images.size() &&
        drawn_whole(render, inputs->images[target.output]))
      storage->buffers[target.output].linearized = true;
  }
}

}  // namespace batch_render
