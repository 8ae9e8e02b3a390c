#pragma once

// CPU references of the ambient-occlusion shaders (shaders/ssao/*.comp), written from
// their formulas: the weighted depth chain, the sector-mask AO with its edge weights,
// and the edge-aware 3 × 3 denoise. Images are rows from the top, x fastest.

#include <array>
#include <cstdint>
#include <vector>

#include <Eigen/Core>

namespace render_toolkit_test {

struct AoImage {
  std::uint32_t width = 0, height = 0;
  std::vector<float> values;
  /// The texel at (x, y), clamped to the edge.
  float at(int x, int y) const;
};

/// The five levels of the depth chain of a `width` × `height` depth (both multiples of 16).
std::array<AoImage, 5> depth_chain_reference(const std::vector<float>& depth, std::uint32_t width,
                                             std::uint32_t height);

struct AoInputs {
  std::array<AoImage, 5> chain;         ///< the depth chain the AO pass samples
  std::vector<Eigen::Vector3f> normals;  ///< world normals as stored: n · 0.5 + 0.5
  Eigen::Matrix4f view_from_world = Eigen::Matrix4f::Identity();
  Eigen::Matrix4f clip_from_view = Eigen::Matrix4f::Identity();
  float radius = 0.7285f, thickness = 0.25f;
  std::uint32_t slices = 3, samples = 3;
  bool temporal_jitter = false;
  std::uint32_t frame_count = 0;
};

struct AoOutput {
  AoImage visibility;
  /// Each pixel's (left, right, top, bottom) edge weights.
  std::vector<Eigen::Vector4f> edges;
};

AoOutput ssao_reference(const AoInputs& in);

/// The denoised visibility from the noisy one and packed edge weights (as unorm bytes,
/// left lowest).
AoImage spatial_denoise_reference(const AoImage& noisy, const std::vector<std::uint32_t>& edges);

/// The edge weights packed as the AO pass stores them: 8-bit unorm, left lowest.
Eigen::Vector4f unpack_edges(std::uint32_t word);

}  // namespace render_toolkit_test
