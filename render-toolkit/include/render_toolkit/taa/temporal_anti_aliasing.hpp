#pragma once

// Temporal anti-aliasing of 3-D cameras that carry TemporalAntiAliasing. Each frame the
// camera's projection is shifted by a sub-pixel jitter (taa_jitter), and a full-screen
// pass in Core3dSet::EarlyPostProcess blends the frame with its history, reprojected
// with the motion-vector prepass (shaders/taa/taa.frag). The history is a pair of cached
// textures of the main textures' size (the viewport's), which swap roles by the parity
// of the frame count: what one frame writes, the next reads.
//
//   ExtractSchedule   extract_taa_settings         the component onto active cameras' twins;
//                                                  `reset` cleared in the main world
//   ManageViews       prepare_taa_jitter           TemporalJitter from the frame count
//   PrepareResources  prepare_taa_history_textures the history pair of each view
//                     prepare_taa_pipelines        TemporalAntiAliasPipelineId of each view
//   Core3d            taa                          the pass, through post_process_write
//
// The camera must render without multisampling: a view whose Msaa is not Off logs
// "Temporal anti-aliasing requires MSAA to be disabled" every frame and is shown without
// TAA (its jitter is still applied). A view whose pipeline still compiles, or that lacks
// its depth or motion-vector prepass texture, is shown without TAA for that frame.

#include <cstdint>
#include <memory>
#include <tuple>

#include <Eigen/Core>

#include "app_framework/app/app.hpp"
#include "app_framework/reflect/reflect.hpp"
#include "app_framework/render/cached_pipeline_id.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/texture_cache.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::taa {

/// Switches TAA on for a 3-D camera (main world). Adding it adds the jitter, the mip
/// bias and the depth and motion-vector prepass markers when missing.
struct TemporalAntiAliasing {
  using Required = std::tuple<app_framework::render::TemporalJitter, app_framework::render::MipBias,
                              app_framework::render::DepthPrepass, app_framework::render::MotionVectorPrepass>;
  /// Discards the history for one frame (after a camera cut, say); extraction sets it
  /// back to false, so a fresh component starts from a fresh history.
  bool reset = true;

  bool operator==(const TemporalAntiAliasing&) const = default;
  static constexpr auto fields() {
    return std::make_tuple(app_framework::reflect::field("reset", &TemporalAntiAliasing::reset));
  }
};

/// The jitter of frame `frame_count`, in pixels: entry frame_count mod 8 of (0, 0) then
/// (H2(k) − 0.5, H3(k) − 0.5) for k = 1..7, H2 and H3 the Halton radical inverses.
Eigen::Vector2f taa_jitter(std::uint32_t frame_count);

/// What a view's pipeline is specialised by.
struct TaaPipelineKey {
  /// The view's main texture format, which the history shares.
  app_framework::render::TextureFormat format = app_framework::render::TextureFormat::Rgba8Unorm;
  /// HDR views blend in the tonemapped space (def TONEMAP).
  bool hdr = false;
  /// The history is discarded (def RESET).
  bool reset = false;
  auto operator<=>(const TaaPipelineKey&) const = default;
};

/// The view's specialised pipeline (render world).
struct TemporalAntiAliasPipelineId {
  app_framework::render::CachedPipelineId id = 0;
};

/// The view's history pair this frame (render world): `write` receives this frame's
/// history, `read` holds the last frame's. Frame counts that are even write
/// "taa_history_1_texture" and read "taa_history_2_texture", odd ones the other way.
struct TemporalAntiAliasHistoryTextures {
  app_framework::render::CachedTexture write;
  app_framework::render::CachedTexture read;
};

/// The history texture a view's pass last wrote, and in which frame (render world). The
/// next frame trusts its read texture only when it is this one, written the frame
/// before; otherwise (new textures, a frame drawn without TAA) the view starts afresh,
/// as with `reset`.
struct TemporalAntiAliasHistoryWritten {
  std::shared_ptr<app_framework::render::Texture> texture;
  std::uint32_t frame = 0;
};

class TemporalAntiAliasPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace render_toolkit::taa

TARVEN_TYPE_NAME(render_toolkit::taa::TemporalAntiAliasing, "render_toolkit::taa::TemporalAntiAliasing");
TARVEN_TYPE_NAME(render_toolkit::taa::TemporalAntiAliasPlugin, "render_toolkit::taa::TemporalAntiAliasPlugin");
