#pragma once

// One frame of SSGI inputs as the shaders see them: the records of the common group and
// the textures, row by row from the top, x fastest. Scenes are planes seen through a
// reversed-infinite perspective camera; every pixel's depth, normal, tag and radiance is
// the nearest plane's along the ray through the pixel's centre.

#include <cstdint>
#include <functional>
#include <vector>

#include <Eigen/Core>

#include "app_framework/render/view.hpp"
#include "support/shader_harness.hpp"
#include "support/ssgi_harness.hpp"
#include "support/ssgi_reference.hpp"

namespace render_toolkit_test {

struct SsgiFrame {
  std::uint32_t width = 0, height = 0;
  SsgiCommon common;
  std::vector<float> depth;              ///< reversed: 1 at the near plane, 0 for sky
  std::vector<DepthLevel> hi_z;          ///< the seven mips of the max pyramid of depth
  Texels normals;                        ///< world normal · 0.5 + 0.5, tag bits in alpha
  std::vector<float> surface_tags;       ///< packed tag words (tag bits << 8 | r8)
  Texels radiance;                       ///< last frame's light, reprojected
  Texels blue_noise;                     ///< 64 × 64

  std::size_t index(Eigen::Vector2i p) const { return static_cast<std::size_t>(p.y()) * width + p.x(); }
  float hi_z_at(Eigen::Vector2i p, std::uint32_t mip) const {
    return hi_z[mip].at(static_cast<std::uint32_t>(p.x()), static_cast<std::uint32_t>(p.y()));
  }
};

/// What a plane shows.
struct TracedSurface {
  float perceptual_roughness = 0.5f;  ///< rounded down to 1/255 steps like the tags
  float metallic = 0.0f;
  std::function<Eigen::Vector4f(const Eigen::Vector3f& world)> radiance = [](const Eigen::Vector3f&) {
    return Eigen::Vector4f(0, 0, 0, 1);
  };
};

/// The points x with n·x = offset; seen from either side, its normal is n.
struct TracedPlane {
  Eigen::Vector3f normal;
  float offset = 0.0f;
  TracedSurface surface;
};

/// A `width` × `height` frame seen from `eye` towards `target` (up +Y), vertical field
/// of view `fov` and near plane 0.1, still (the previous view is the current one), with
/// target and viewport sizes in the settings, scale 1 and no planes (all sky).
SsgiFrame make_frame(std::uint32_t width, std::uint32_t height, const Eigen::Vector3f& eye,
                     const Eigen::Vector3f& target, float fov = 1.0f);
/// The view record of that camera.
app_framework::render::ViewUniform view_uniform(std::uint32_t width, std::uint32_t height, const Eigen::Vector3f& eye,
                                                const Eigen::Vector3f& target, float fov = 1.0f);

/// Traces every pixel into `planes` (the nearest hit in front of the camera wins) and
/// fills depth, normals, tags, radiance and the pyramid.
void trace_planes(SsgiFrame& frame, const std::vector<TracedPlane>& planes);
/// A reproducible value in [0, 1) for `i` in the stream `seed`.
float hash_noise(std::uint32_t i, std::uint32_t seed);
/// 64 × 64 texels of hash noise quantised to 8 bits (what an Rgba8Unorm texture holds).
Texels noise_texture(std::uint32_t seed);

/// The surface tag's bits: bit 0 mirror, bit 1 glossy, bit 2 indirect diffuse.
inline constexpr std::uint32_t mirror_bit = 1u, glossy_bit = 2u, indirect_bit = 4u;
std::uint32_t tag_bits(const SsgiFrame& frame, Eigen::Vector2i p);

}  // namespace render_toolkit_test
