#pragma once

// BatchRenderPlugin: the batched world (types.hpp) and LinearComputePlugin, which packs
// every output, every frame after the cameras, into a linear GPU buffer laid out as an
// N × t × t × C tensor (N = tiles_per_row² tiles of t × t pixels, C channels, channels
// fastest): colours as floats in [0, 1], depth as the linear depth, ids bit for bit.
//
// Main world, Update:  batch_render::on_batch_entity_added → batch_render::build_batch_world
//   PostUpdate         batch_render::sync_transforms, after TransformPropagate
// Observers:           RemoveOneWorldEvent, ShutDownBatchRenderEvent, CaptureImagesEvent
// Render world:
//   ExtractSchedule    batch_render::extract_batch_render_outputs,
//                      batch_render::export_buffer_to_main_world (once),
//                      batch_render::extract_depth_captures,
//                      batch_render::hold_settled_batch_views (with BatchRedrawDemand)
//   RenderStartup      batch_render::init_linearization_pipeline
//   PrepareBindGroups  batch_render::prepare_io_bind_group, prepare_read_back_io_bind_group,
//                      prepare_para_bind_group
//   Render             batch_render::linearization_compute, batch_render::capture_depth_images,
//                      after drive_cameras
//
// With CpuReadBack true and ComputeReadbackBuffers given, the first outputs (as many as
// there are buffers) are packed into those buffers instead, for render::read_buffer.

#include <cstdint>
#include <filesystem>
#include <span>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/buffer.hpp"
#include "app_framework/render/cached_pipeline_id.hpp"
#include "app_framework/render/camera.hpp"
#include "batch_render/types.hpp"
#include "tarven_utils/type_name.hpp"

namespace batch_render {

/// Redraws on demand (main world, set by the embedding code every frame): `requested`
/// when this frame may change what the batch shows (it applied a request from outside).
/// While the resource is present, a frame that is not requested, once every output has
/// been drawn whole and linearised and the last draw had no item waiting, neither draws
/// the batch cameras nor linearises: the images and buffers keep their picture, the same
/// a redraw would give. Without the resource the batch draws every frame.
struct BatchRedrawDemand {
  bool requested = true;
};
/// Render world: this frame's batch views were held back (BatchRedrawDemand), and the
/// override passes' waiting count when that was decided.
struct HeldBatchViews {
  bool held = false;
  std::uint64_t waiting_seen = 0;
};

/// Pack into ComputeReadbackBuffers instead (main world, extracted).
struct CpuReadBack {
  bool enabled = false;
};
/// Buffers the embedding code made for the CPU read-back, one per output (main world,
/// extracted); each needs Storage usage and room for its output.
struct ComputeReadbackBuffers {
  std::vector<std::shared_ptr<app_framework::render::Buffer>> buffers;
};

struct BatchRenderBuffer {
  std::shared_ptr<app_framework::render::Buffer> buffer;
  std::uint64_t size = 0;
  /// The linearisation has written the buffer from images the batch cameras had drawn
  /// whole: until then it holds no picture of the worlds.
  bool linearized = false;
};
/// The linear buffers, one per output (render world; the first ones also main world).
struct ComputeStorageBuffer {
  std::vector<BatchRenderBuffer> buffers;
};

/// Render world: what the linearisation reads of the outputs.
struct LinearizationInputs {
  std::vector<BatchRenderImage> images;
  std::uint32_t generation = 0;
  bool ready = false;  ///< the batch has worlds
};
struct LinearizationTarget {
  std::size_t output = 0;
  std::shared_ptr<app_framework::render::BindGroup> bind_group;
  std::uint32_t width = 0, height = 0;
  BatchOutputFormat product = BatchOutputFormat::Rgb;
};
/// Targets and parameter groups are paired only within one generation of outputs.
struct LinearizationTargets {
  std::uint32_t generation = 0;
  std::vector<LinearizationTarget> targets;
};
struct LinearizationCpuTargets {
  std::uint32_t generation = 0;
  std::vector<LinearizationTarget> targets;
};
/// One parameter group per output.
struct LinearizationParaBindGroup {
  std::uint32_t generation = 0;
  std::vector<std::shared_ptr<app_framework::render::BindGroup>> groups;
};
struct LinearizationPipeline {
  std::shared_ptr<app_framework::render::BindGroupLayout> color_f32_layout, color_u32_layout, depth_f32_layout,
      color_depth_f32_layout, para_uniform;
  std::map<BatchOutputFormat, app_framework::render::CachedPipelineId> pipelines;
};

/// Depth images to write as PNG (main world until extracted, then render world).
struct PendingDepthCaptures {
  struct Capture {
    app_framework::asset::Handle<app_framework::image::Image> image;
    std::filesystem::path path;
  };
  std::vector<Capture> captures;
};

/// A grey RGBA8 picture of `depth` (row by row): the largest finite depth white, 0 black,
/// infinitely far white.
app_framework::image::Image depth_picture(std::span<const float> depth, std::uint32_t width, std::uint32_t height);

/// Appends a square output of min(width, height) · tiles_per_row pixels a side with the
/// product's images and returns it. Faults on a zero size or grid.
BatchRenderImage create_output_texture(BatchRenderOutputs& outputs, std::size_t width, std::size_t height,
                                       std::uint32_t tiles_per_row,
                                       app_framework::asset::Assets<app_framework::image::Image>& images,
                                       BatchOutputFormat product);

/// Where a batched camera may present its picture: `target` when it names an existing
/// window entity, an existing image asset through a strong handle, or a texture view
/// (registered in the render world, which the main world cannot see); none otherwise.
std::optional<app_framework::render::RenderTarget> available_presentation_target(
    const app_framework::render::RenderTarget& target, const app_framework::ecs::World& main);

/// A target's printable form: "window 3v0", "image 5v1", "texture view 7", "no surface 64x64".
std::string describe_target(const app_framework::render::RenderTarget& target);

class LinearComputePlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

class BatchRenderPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace batch_render

TARVEN_TYPE_NAME(batch_render::PendingDepthCaptures, "batch_render::PendingDepthCaptures");
TARVEN_TYPE_NAME(batch_render::BatchRedrawDemand, "batch_render::BatchRedrawDemand");
TARVEN_TYPE_NAME(batch_render::HeldBatchViews, "batch_render::HeldBatchViews");
TARVEN_TYPE_NAME(batch_render::CpuReadBack, "batch_render::CpuReadBack");
TARVEN_TYPE_NAME(batch_render::ComputeReadbackBuffers, "batch_render::ComputeReadbackBuffers");
TARVEN_TYPE_NAME(batch_render::ComputeStorageBuffer, "batch_render::ComputeStorageBuffer");
TARVEN_TYPE_NAME(batch_render::LinearComputePlugin, "batch_render::LinearComputePlugin");
TARVEN_TYPE_NAME(batch_render::BatchRenderPlugin, "batch_render::BatchRenderPlugin");
