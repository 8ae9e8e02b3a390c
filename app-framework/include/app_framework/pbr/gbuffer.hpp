#pragma once

// The deferred g-buffer's four words decoded on the CPU, as gbuffer.glsl packs them:
//   word 0  base colour r, g, b and perceptual roughness (unorm8)
//   word 1  emissive (RGB9E5)
//   word 2  reflectance, metallic, occlusion (unorm8), flags (top byte)
//   word 3  24-bit octahedral normal, 12 bits per axis, each q = round(p · 2047) + 2048

#include <array>
#include <cstdint>

#include <Eigen/Core>

namespace app_framework::pbr {

struct GBufferSample {
  Eigen::Vector3f base_color;
  float perceptual_roughness;
  Eigen::Vector3f emissive;
  float reflectance, metallic, occlusion;
  std::uint32_t flags;
  Eigen::Vector3f normal;
};

inline constexpr std::uint32_t gbuffer_flag_unlit = 1u;
inline constexpr std::uint32_t gbuffer_flag_fog_enabled = 2u;

GBufferSample unpack_gbuffer(const std::array<std::uint32_t, 4>& words);
Eigen::Vector2f octahedral_encode(const Eigen::Vector3f& unit);
Eigen::Vector3f octahedral_decode(const Eigen::Vector2f& p);
std::uint32_t pack_24bit_normal(const Eigen::Vector3f& unit);
Eigen::Vector3f unpack_24bit_normal(std::uint32_t packed);
Eigen::Vector3f unpack_rgb9e5(std::uint32_t packed);

}  // namespace app_framework::pbr
