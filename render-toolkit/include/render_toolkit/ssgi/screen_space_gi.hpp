#pragma once

// Screen-space global illumination in the frame. ScreenSpaceGiPlugin embeds the SSGI
// shaders and the blue-noise tile, copies each camera's settings to its render twin, and,
// when the device binds at least five storage textures per compute stage, registers:
//   render world  SampleDataBuffer, DenoiseParamsBuffer, SsgiSettingsUniforms,
//                 ScreenSpaceGiPipelines, SsgiSampleStates
//   Extract       extract_ssgi_data (clamped settings of active 3-D cameras with the
//                 depth and normal prepasses)
//   Render        prepare_ssgi_data, prepare_sample_data, prepare_screen_space_buffer
//                 (PrepareResources); prepare_screen_space_gi_bind_group (PrepareBindGroups),
//                 which also hands the deferred lighting pass its SsgiLightingInputs
//   Core3d        screen_space_gi: the twenty-five passes after the deferred prepass (whose
//                 g-buffer they read) and before the deferred lighting, in the debug group
//                 and time span "ssgi"
// A camera needs, besides the settings, the motion-vector and deferred prepasses and the
// double-buffered depth prepass.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/render/render_device.hpp"
#include "render_toolkit/ssgi/frame_resources.hpp"
#include "render_toolkit/ssgi/pipelines.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::ssgi {

/// The log line of a device that cannot run the hi-Z pass.
inline constexpr std::string_view ssgi_limit_warning =
    "ScreenSpaceGiPlugin not loaded. GPU lacks support: Limits::max_storage_textures_per_shader_stage is less than 5.";

/// The device's storage textures per shader stage (maxPerStageDescriptorStorageImages).
std::uint32_t max_storage_textures_per_shader_stage(const app_framework::render::RenderDevice& device);

class ScreenSpaceGiPlugin final : public app_framework::app::Plugin {
public:
  /// How the limit is read; tests give a device of another limit.
  std::function<std::uint32_t(const app_framework::render::RenderDevice&)> storage_texture_limit =
      max_storage_textures_per_shader_stage;

  void build(app_framework::app::App& app) override;
  void finish(app_framework::app::App& app) override;
};

void extract_ssgi_data(app_framework::ecs::World& render);
void prepare_ssgi_data(app_framework::ecs::World& render);
void prepare_sample_data(app_framework::ecs::World& render);
void prepare_screen_space_buffer(app_framework::ecs::World& render);
void prepare_screen_space_gi_bind_group(app_framework::ecs::World& render);
void screen_space_gi(app_framework::ecs::World& render);

/// Workgroup counts of the directly dispatched passes for a w × h viewport:
///   v8 = ⌈(w, h) / 8⌉, z16 = hz / 16, z128 = ⌈hz / 128⌉ (hz: the hi-Z size).
struct SsgiDispatchSizes {
  Size2 v8, z16, z128;
};
SsgiDispatchSizes ssgi_dispatch_sizes(Size2 viewport);

/// Byte offsets in indirect_args_buffer: the ray passes' counts, then the tile passes'.
inline constexpr std::uint64_t ray_dispatch_offset = 0, tile_dispatch_offset = 12;

/// One step of the sequence: a compute pass, a ray compaction (clear the counters, the
/// compaction pass, the indirect-argument pass) or a whole-texture copy.
struct SsgiStep {
  enum class Kind { Compute, Compaction, Copy };
  struct Dispatch {
    bool indirect = false;
    Size2 groups;             ///< direct: (x, y), z = 1
    std::uint64_t offset = 0;  ///< indirect: the triple's byte offset
  };
  Kind kind = Kind::Compute;
  std::string label;
  ScreenSpaceGiPipelines::Id ScreenSpaceGiPipelines::*pipeline = nullptr;
  ScreenSpaceGiBindGroups::Group ScreenSpaceGiBindGroups::*group_0 = nullptr;
  Dispatch dispatch;
  /// The DenoiseParamsBuffer entry of a bilateral pass (group 2), if it is one.
  std::optional<std::uint32_t> denoise_entry;
  /// A copy's source and destination.
  ScreenSpaceGiResources::Texture ScreenSpaceGiResources::*source = nullptr;
  ScreenSpaceGiResources::Texture ScreenSpaceGiResources::*destination = nullptr;
};

/// The view's steps in recording order: twenty-five, less the glossy bilateral pair when
/// r_denoise_offset is 0 and the indirect pair when gi_denoise_offset is 0.
std::vector<SsgiStep> ssgi_steps(const ScreenSpaceGlobalIllumination& settings, Size2 viewport);

}  // namespace render_toolkit::ssgi

TARVEN_TYPE_NAME(render_toolkit::ssgi::ScreenSpaceGiPlugin, "render_toolkit::ssgi::ScreenSpaceGiPlugin");
