#pragma once

// Environment prefiltering: an equirectangular HDR image becomes the two cube maps of
// image-based lighting, once per request, on the render thread:
//   1. the source drawn into an intermediate 256² cube (6 passes, bilinear, u wraps, v clamps);
//   2. its mips 1–4 by a soft 9-tap filter of the mip above (24 passes);
//   3. the diffuse map (16²): cosine-weighted convolution, 256 Hammersley samples of mip 4;
//   4. the specular map (256² … 16², roughness 0, 0.25 … 1): GGX importance sampling with
//      256 samples, each read from the mip whose texel matches the sample's solid angle
//      (mip 0 copies the source: the mirror case).
// A request is the main-world resource PendingEnvPrefilter holding an entry; extraction
// moves the entry to the render world (a newer one replaces an unprocessed older one) and
// the pass, before the cameras (whatever schedule they run), runs once every input is on
// the GPU, logs "env_prefilter: processed entry" and clears the request (unless
// `continuous`). From extraction until the pass writes them (or drops the entry) the
// targets are UnfilledEnvironmentMaps: the views they light wait. A request
// whose targets are not 16² and 256² RGBA16F cubes (1 and 5 mips) with storage usage is
// dropped with an error ("env_prefilter: dropped entry: ...").

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "app_framework/app/app.hpp"
#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/cached_pipeline_id.hpp"
#include "app_framework/render/sampler.hpp"
#include "render_toolkit/env_prefilter/pending_env_entry.hpp"
#include "render_toolkit/shader/change_flag.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::env_prefilter {

/// The request (main world: inserted by the requester; render world: the extracted entry).
struct PendingEnvPrefilter {
  std::optional<PendingEnvEntry> entry;
};

/// Whether a request waits (main world: true at start; render world: false at start).
struct EnvPrefilterModified {
  shader::ChangeFlag flag;
};

struct EnvPrefilterSettings {
  /// Rewrite the targets every frame instead of once per request.
  bool continuous = false;
};

/// Uniform records (std140, little-endian 32-bit words). Faces are numbered +X, −X, +Y,
/// −Y, +Z, −Z.
struct FaceUniforms {
  std::uint32_t face_index = 0;
  std::uint32_t face_size = 0;
  std::uint32_t src_width = 0;  ///< the mip chain's passes carry the destination mip here
  std::uint32_t src_height = 0;
};
static_assert(sizeof(FaceUniforms) == 16);

struct SpecularUniforms {
  std::uint32_t face_index = 0;
  std::uint32_t face_size = 0;
  float roughness = 0.0f;  ///< perceptual
  std::uint32_t mip_level = 0;
  std::uint32_t src_face_size = 0;
  std::uint32_t _padding_a = 0, _padding_b = 0, _padding_c = 0;
};
static_assert(sizeof(SpecularUniforms) == 32);

inline constexpr std::uint32_t intermediate_size = 256;
inline constexpr std::uint32_t intermediate_mips = 5;
inline constexpr std::uint32_t diffuse_size = 16;
inline constexpr std::uint32_t specular_mips = 5;
inline constexpr std::uint32_t workgroup_size = 8;

/// The uniforms of specular mip `mip` of face `face`: face size 256 >> mip, perceptual
/// roughness mip / 4, the intermediate's size as source.
SpecularUniforms specular_uniforms(std::uint32_t face, std::uint32_t mip);
/// Workgroups per face in x and in y for a face of `face_size` texels: ⌈face_size / 8⌉.
std::uint32_t workgroups_per_axis(std::uint32_t face_size);

struct EnvPrefilterPipelines {
  std::shared_ptr<app_framework::render::BindGroupLayout> equirect_layout;
  std::shared_ptr<app_framework::render::BindGroupLayout> mip_downsample_layout;
  std::shared_ptr<app_framework::render::BindGroupLayout> convolution_layout;
  app_framework::render::CachedPipelineId equirect_pipeline = 0;
  app_framework::render::CachedPipelineId downsample_pipeline = 0;
  app_framework::render::CachedPipelineId diffuse_pipeline = 0;
  app_framework::render::CachedPipelineId specular_pipeline = 0;
};

/// Present while an entry is pending (render world).
struct EnvPrefilterBindGroups {
  /// "env_prefilter_sampler": clamped, linear in every direction, lod 0–32.
  std::shared_ptr<app_framework::render::Sampler> sampler;
};

class EnvPrefilterPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
  void finish(app_framework::app::App& app) override;
};

}  // namespace render_toolkit::env_prefilter

TARVEN_TYPE_NAME(render_toolkit::env_prefilter::PendingEnvPrefilter, "render_toolkit::env_prefilter::PendingEnvPrefilter");
TARVEN_TYPE_NAME(render_toolkit::env_prefilter::EnvPrefilterModified, "render_toolkit::env_prefilter::EnvPrefilterModified");
TARVEN_TYPE_NAME(render_toolkit::env_prefilter::EnvPrefilterSettings, "render_toolkit::env_prefilter::EnvPrefilterSettings");
TARVEN_TYPE_NAME(render_toolkit::env_prefilter::EnvPrefilterPipelines, "render_toolkit::env_prefilter::EnvPrefilterPipelines");
TARVEN_TYPE_NAME(render_toolkit::env_prefilter::EnvPrefilterBindGroups, "render_toolkit::env_prefilter::EnvPrefilterBindGroups");
TARVEN_TYPE_NAME(render_toolkit::env_prefilter::EnvPrefilterPlugin, "render_toolkit::env_prefilter::EnvPrefilterPlugin");
