#pragma once

// What RenderPlugin adds to the render world when it makes a device:
//   std::shared_ptr<RenderDevice>   the device
//   std::shared_ptr<PipelineCache>  pipelines, processed at the start of each frame
//   TextureCache                    updated in Cleanup
//   RenderContext                   the frame's command encoder, opened in ExtractCommands
//                                   and submitted in Cleanup
//   RenderAssets<GpuImage>          textures of image assets (with ImagePlugin)
// and, at the end of each frame, waits for the previous frame's work and polls the
// device, which runs GPU-completion callbacks.

#include <memory>
#include <vector>

#include "app_framework/ecs/world.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/pipeline_cache.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/texture_cache.hpp"

namespace app_framework::render {

/// The render world's device, or null when it has none.
RenderDevice* find_render_device(ecs::World& render);
/// The render world's device; faults when it has none.
RenderDevice& render_device(ecs::World& render);
PipelineCache& pipeline_cache(ecs::World& render);

/// The frame's commands: passes record into `encoder`, which is submitted in Cleanup.
struct RenderContext {
  RenderContext() = default;
  explicit RenderContext(std::shared_ptr<RenderDevice> device_) : device(std::move(device_)) {}
  RenderContext(RenderContext&&) = default;
  RenderContext& operator=(RenderContext&&) = default;
  /// Waits for the GPU, so that finished submissions let go of what they hold (and,
  /// through it, of the device) when the render world goes.
  ~RenderContext();

  std::shared_ptr<RenderDevice> device;
  std::shared_ptr<CommandEncoder> encoder;
  /// Run once the frame's commands have finished on the GPU.
  std::vector<std::function<void()>> on_frame_done;
  /// The previous frame's submission: each frame ends waiting for it, so at most two
  /// frames are in flight and completion callbacks run a frame later.
  std::uint64_t previous_frame = 0;
};

/// The frame's encoder; faults outside the Render set.
CommandEncoder& command_encoder(ecs::World& render);

}  // namespace app_framework::render
