/*
 * Provides the small numeric, coordinate and lookup helpers that the SSGI reference passes are
 * built from. Screen positions go from pixel to uv to NDC, and then through an inverse matrix and
 * a division by w to view or world space. Noise and normals are read from the SsgiFrame passed in,
 * and no function here changes it or keeps state.
 */
#include "support/ssgi_common_reference.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace render_toolkit_test::ssgi_ref {

// Returning 0 for 0 lets a weighted sum with no accepted taps resolve to zero instead of NaN.
float safe_rcp(float a) { return a == 0.0f ? 0.0f : 1.0f / a; }

// NaN is the one value that differs from itself, and infinity fails the bound.
bool is_finite(float v) { return v == v && std::abs(v) <= 3.402823e38f; }
bool is_finite(const Eigen::Vector2f& v) { return is_finite(v.x()) && is_finite(v.y()); }
bool is_finite(const Eigen::Vector3f& v) { return is_finite(v.x()) && is_finite(v.y()) && is_finite(v.z()); }
bool is_finite(const Eigen::Vector4f& v) { return is_finite(Eigen::Vector3f(v.head<3>())) && is_finite(v.w()); }

float saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }

float luminance(const Eigen::Vector3f& v) {
  return std::clamp(v.dot(Eigen::Vector3f(0.2126729f, 0.7151522f, 0.0721750f)), 0.0f, 65535.0f);
}

Eigen::Vector3f colorspace_brightness_clamp_max(const Eigen::Vector3f& v, float limit) {
  // The factor never exceeds 1, so dark colours pass unchanged; luminance 40 with limit 10 scales
  // by 0.25. The 1e-8 floor avoids dividing by zero on black, and cwiseAbs makes negative
  // components count.
  return v * saturate(limit / std::max(1e-8f, luminance(v.cwiseAbs())));
}

Eigen::Vector2f pixel_uv(const SsgiFrame& frame, Eigen::Vector2i p) {
  // Elements 2 and 3 of viewport act as reciprocal sizes, so this multiplies: pixel 0 at width 4
  // gives 0.125.
  return {(static_cast<float>(p.x()) + 0.5f) * frame.common.settings.viewport[2],
          (static_cast<float>(p.y()) + 0.5f) * frame.common.settings.viewport[3]};
}

Eigen::Vector2f uv_to_ndc(const Eigen::Vector2f& uv) { return {2.0f * uv.x() - 1.0f, 1.0f - 2.0f * uv.y()}; }

namespace {
Eigen::Vector3f project(const Eigen::Matrix4f& m, const Eigen::Vector4f& p) {
  const Eigen::Vector4f q = m * p;
  return q.head<3>() / q.w();
}
}  // namespace

Eigen::Vector3f screen_point_to_view(const ViewUniform& view, float depth, const Eigen::Vector2f& uv) {
  const Eigen::Vector2f ndc = uv_to_ndc(uv);
  return project(view.view_from_clip, Eigen::Vector4f(ndc.x(), ndc.y(), depth, 1.0f));
}

Eigen::Vector3f screen_point_to_world(const ViewUniform& view, float depth, const Eigen::Vector2f& uv) {
  const Eigen::Vector2f ndc = uv_to_ndc(uv);
  return project(view.world_from_clip, Eigen::Vector4f(ndc.x(), ndc.y(), depth, 1.0f));
}

Eigen::Vector3f world_dir_to_view(const ViewUniform& view, const Eigen::Vector3f& d) {
  return view.view_from_world.topLeftCorner<3, 3>() * d;
}

Eigen::Vector3f world_packed_nrm_to_view(const ViewUniform& view, const Eigen::Vector3f& n) {
  return world_dir_to_view(view, n * 2.0f - Eigen::Vector3f::Ones());
}

Eigen::Vector3f view_point_to_ndc(const ViewUniform& view, const Eigen::Vector3f& p) {
  return project(view.clip_from_view, p.homogeneous());
}

Eigen::Vector3f view_dir_to_ndc(const ViewUniform& view, const Eigen::Vector3f& d) {
  return (view.clip_from_view.topLeftCorner<3, 3>() * d).normalized();
}

float depth_view_to_ndc(const ViewUniform& view, float z) {
  return view_point_to_ndc(view, Eigen::Vector3f(0.0f, 0.0f, z)).z();
}

// Zero depth gives infinity, so callers have to test for background or check the result; 0.1 in
// this matrix element and d = 0.01 give 10.
float linear_eye_depth(const ViewUniform& view, float d) { return view.clip_from_view(2, 3) / d; }

// For o inside the box, each axis gives one exit ahead and one behind, and the nearest of each
// wins. From (0.5, 0) along (1, 0) the x axis gives 0.5 and 1.5, while y gives about 1e8 and drops
// out.
Eigen::Vector2f line_unit_box_intersect_dist_safe(const Eigen::Vector2f& o, const Eigen::Vector2f& d) {
  float forward = 0.0f, backward = 0.0f;
  for (int axis = 0; axis < 2; ++axis) {
    const float safe = (d[axis] >= 0.0f ? 1.0f : -1.0f) * std::max(1e-8f, std::abs(d[axis]));
    const float t1 = (-1.0f - o[axis]) / safe, t2 = (1.0f - o[axis]) / safe;
    const float f = std::max(t1, t2), b = std::abs(std::min(t1, t2));
    forward = axis == 0 ? f : std::min(forward, f);
    backward = axis == 0 ? b : std::min(backward, b);
  }
  return {forward, backward};
}

// Negative input wraps upwards too: -0.25 gives 0.75.
float fract(float v) { return v - std::floor(v); }
Eigen::Vector2f fract(const Eigen::Vector2f& v) { return {fract(v.x()), fract(v.y())}; }

Eigen::Vector2i round_offset(const Eigen::Vector2f& x) {
  // Halves round towards positive infinity, unlike std::round: -2.5 becomes -2 and not -3.
  return {static_cast<int>(std::floor(x.x() + 0.5f)), static_cast<int>(std::floor(x.y() + 0.5f))};
}

float interlieved_gradient_noise(const Eigen::Vector2f& p, float seed, float offset) {
  const Eigen::Vector2f q = p + seed * Eigen::Vector2f(47.0f, 17.0f) * 0.695f;
  return fract(offset + 52.9829189f * fract(0.06711056f * q.x() + 0.00583715f * q.y()));
}

Eigen::Vector4f blue_noise_at(const SsgiFrame& frame, Eigen::Vector2i p) {
  // p must not be negative, since % keeps the sign and would index before the tile.
  return frame.blue_noise[static_cast<std::size_t>(p.y() % 64) * 64 + p.x() % 64];
}

Eigen::Vector4f sample_blue_noise(const SsgiFrame& frame, Eigen::Vector2i p) {
  const auto& o = frame.common.sample_data.offset;
  const Eigen::Vector4f v = blue_noise_at(frame, p) + Eigen::Vector4f(o[0], o[1], o[0], o[1]);
  // Wraps the shifted noise back into [0, 1): 0.8 + 0.5 becomes 0.3.
  return {fract(v.x()), fract(v.y()), fract(v.z()), fract(v.w())};
}

Eigen::Vector3f world_normal(const SsgiFrame& frame, Eigen::Vector2i p) {
  return frame.normals[frame.index(p)].head<3>() * 2.0f - Eigen::Vector3f::Ones();
}

Eigen::Vector3f view_normal(const SsgiFrame& frame, Eigen::Vector2i p) {
  return world_packed_nrm_to_view(frame.common.view, frame.normals[frame.index(p)].head<3>());
}

std::uint32_t bit_count(std::uint32_t v) { return static_cast<std::uint32_t>(std::popcount(v)); }

}  // namespace render_toolkit_test::ssgi_ref
