#pragma once

// The SSGI shaders' shared library (ssgi_common) on the CPU, in floats and in the
// shaders' order of operations. Points and directions carry the view record they use.

#include <cstdint>

#include <Eigen/Core>

#include "app_framework/render/view.hpp"
#include "support/ssgi_frame.hpp"

namespace render_toolkit_test::ssgi_ref {

using app_framework::render::ViewUniform;

inline constexpr float pi = 3.14159265358979f;
inline constexpr float quarter_pi = 0.785398163395f;
inline constexpr float depth_bias = 4.8e-7f;
inline constexpr float inv_255 = 1.0f / 255.0f;

float safe_rcp(float a);
bool is_finite(float v);
bool is_finite(const Eigen::Vector2f& v);
bool is_finite(const Eigen::Vector3f& v);
bool is_finite(const Eigen::Vector4f& v);
float saturate(float v);
/// dot(v, Rec. 709 luma) clamped to [0, 65535].
float luminance(const Eigen::Vector3f& v);
/// v scaled down so that its luminance is at most `limit`.
Eigen::Vector3f colorspace_brightness_clamp_max(const Eigen::Vector3f& v, float limit);

/// (p + 0.5) / viewport size.
Eigen::Vector2f pixel_uv(const SsgiFrame& frame, Eigen::Vector2i p);
Eigen::Vector2f uv_to_ndc(const Eigen::Vector2f& uv);
Eigen::Vector3f screen_point_to_view(const ViewUniform& view, float depth, const Eigen::Vector2f& uv);
Eigen::Vector3f screen_point_to_world(const ViewUniform& view, float depth, const Eigen::Vector2f& uv);
Eigen::Vector3f world_dir_to_view(const ViewUniform& view, const Eigen::Vector3f& d);
/// The upper 3 × 3 of view_from_world times (2n − 1).
Eigen::Vector3f world_packed_nrm_to_view(const ViewUniform& view, const Eigen::Vector3f& n);
Eigen::Vector3f view_point_to_ndc(const ViewUniform& view, const Eigen::Vector3f& p);
/// normalize(upper 3 × 3 of clip_from_view × d).
Eigen::Vector3f view_dir_to_ndc(const ViewUniform& view, const Eigen::Vector3f& d);
float depth_view_to_ndc(const ViewUniform& view, float z);
/// clip_from_view[3][2] / d.
float linear_eye_depth(const ViewUniform& view, float d);
/// Forward and backward distances from o along d to the border of [−1, 1]², every
/// component of d kept at least 1e-8 away from 0.
Eigen::Vector2f line_unit_box_intersect_dist_safe(const Eigen::Vector2f& o, const Eigen::Vector2f& d);
float interlieved_gradient_noise(const Eigen::Vector2f& p, float seed, float offset);
/// The raw blue-noise texel under p (tiled).
Eigen::Vector4f blue_noise_at(const SsgiFrame& frame, Eigen::Vector2i p);
/// fract(blue noise + (offset.x, offset.y, offset.x, offset.y)).
Eigen::Vector4f sample_blue_noise(const SsgiFrame& frame, Eigen::Vector2i p);
float fract(float v);
Eigen::Vector2f fract(const Eigen::Vector2f& v);
/// ⌊x + 0.5⌋ per component.
Eigen::Vector2i round_offset(const Eigen::Vector2f& x);
/// The world normal stored at p (rgb × 2 − 1).
Eigen::Vector3f world_normal(const SsgiFrame& frame, Eigen::Vector2i p);
/// The view-space normal at p, unnormalised like the shaders'.
Eigen::Vector3f view_normal(const SsgiFrame& frame, Eigen::Vector2i p);
/// The number of set bits.
std::uint32_t bit_count(std::uint32_t v);

}  // namespace render_toolkit_test::ssgi_ref
