/*
 * Unpacks a G-buffer texel of four 32-bit words into surface values, and packs unit normals into
 * 24 bits. Normals go through an octahedral mapping to a point in a square, whose two coordinates
 * are stored as 12-bit integers; pack and unpack must keep the same offset and scale.
 */
#include "app_framework/pbr/gbuffer.hpp"

#include <algorithm>
#include <cmath>

namespace app_framework::pbr {

namespace {

// Zero counts as positive: (0, 0, -1) must fold out to the corner (1, 1), and a sign of 0 would
// send it to the centre, where +z lies.
float sign_not_zero(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
float unorm8(std::uint32_t word, int byte) { return static_cast<float>((word >> (8 * byte)) & 0xFFu) / 255.0f; }

}  // namespace

Eigen::Vector2f octahedral_encode(const Eigen::Vector3f& v) {
  const Eigen::Vector3f n = v / v.cwiseAbs().sum();
  if (n.z() >= 0.0f) return n.head<2>();
  return {(1.0f - std::abs(n.y())) * sign_not_zero(n.x()), (1.0f - std::abs(n.x())) * sign_not_zero(n.y())};
}

Eigen::Vector3f octahedral_decode(const Eigen::Vector2f& p) {
  Eigen::Vector3f n(p.x(), p.y(), 1.0f - std::abs(p.x()) - std::abs(p.y()));
  const float t = std::clamp(-n.z(), 0.0f, 1.0f);
  // Undoes the fold when z is negative. For (1, 1), z is -1 and t is 1, so x and y return to 0.
  n.x() += n.x() >= 0.0f ? -t : t;
  n.y() += n.y() >= 0.0f ? -t : t;
  return n.normalized();
}

std::uint32_t pack_24bit_normal(const Eigen::Vector3f& unit) {
  const Eigen::Vector2f p = octahedral_encode(unit).cwiseMax(-1.0f).cwiseMin(1.0f);
  // Maps -1, 0 and 1 to 1, 2048 and 4095, so zero survives the round trip exactly.
  const auto q = [](float x) { return static_cast<std::uint32_t>(std::lround(x * 2047.0f) + 2048); };
  return q(p.x()) | (q(p.y()) << 12);
}

Eigen::Vector3f unpack_24bit_normal(std::uint32_t packed) {
  const auto axis = [](std::uint32_t q) { return (static_cast<float>(q) - 2048.0f) / 2047.0f; };
  return octahedral_decode({axis(packed & 0xFFFu), axis((packed >> 12) & 0xFFFu)});
}

Eigen::Vector3f unpack_rgb9e5(std::uint32_t packed) {
  // Shared exponent with bias 15, less 9 for the mantissa bits: exponent 16 and mantissa 256 give
  // 256 / 2^8 = 1.
  const float scale = std::exp2(static_cast<float>(static_cast<int>(packed >> 27) - 15 - 9));
  return Eigen::Vector3f(static_cast<float>(packed & 0x1FFu), static_cast<float>((packed >> 9) & 0x1FFu),
                         static_cast<float>((packed >> 18) & 0x1FFu)) *
         scale;
}

GBufferSample unpack_gbuffer(const std::array<std::uint32_t, 4>& w) {
  GBufferSample s;
  s.base_color = {unorm8(w[0], 0), unorm8(w[0], 1), unorm8(w[0], 2)};
  s.perceptual_roughness = unorm8(w[0], 3);
  s.emissive = unpack_rgb9e5(w[1]);
  s.reflectance = unorm8(w[2], 0);
  s.metallic = unorm8(w[2], 1);
  s.occlusion = unorm8(w[2], 2);
  s.flags = (w[2] >> 24) & 0xFFu;
  s.normal = unpack_24bit_normal(w[3]);
  return s;
}

}  // namespace app_framework::pbr
