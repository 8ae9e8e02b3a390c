/*
 * Filters traced SSGI results for one pixel at a time: a spatial pass for indirect light or
 * reflections, a temporal blend with history, a directional bilateral blur, and the final
 * composition with the surface material. The spatial passes read textures at trace resolution
 * through cells, while the later ones index their inputs at full resolution. Class bits decide
 * which pixels a filter handles and which neighbours it may use. In the spatial and bilateral
 * filters a neighbour counts by how well its depth and normal match the centre. Each function
 * depends only on its arguments, so passes are chained by feeding one result into the next.
 */
#include "support/ssgi_denoise_reference.hpp"

#include <algorithm>
#include <cmath>

#include "app_framework/pbr/gbuffer.hpp"
#include "support/cube_gpu.hpp"
#include "support/pbr_reference.hpp"
#include "support/ssgi_common_reference.hpp"

namespace render_toolkit_test::ssgi_ref {

namespace {

int scale(const SsgiFrame& frame) { return static_cast<int>(frame.common.settings.resolution_scale); }
Eigen::Vector2i size(const SsgiFrame& frame) { return {static_cast<int>(frame.width), static_cast<int>(frame.height)}; }
Eigen::Vector2i low_size(const SsgiFrame& frame) {
  const int s = scale(frame);
  // Rounds up so that a partial block at the border still has a cell: width 5 at scale 2 gives 3.
  return {(static_cast<int>(frame.width) + s - 1) / s, (static_cast<int>(frame.height) + s - 1) / s};
}

Eigen::Vector2i clamp_to(Eigen::Vector2i p, Eigen::Vector2i extent) {
  return p.cwiseMax(Eigen::Vector2i::Zero()).cwiseMin(extent - Eigen::Vector2i::Ones());
}

// The offset counts cells, not pixels: at scale 2, pixel (5, 3) with offset (1, 0) reads cell (3,
// 1), if the grid is that large.
Eigen::Vector2i cell_of(const SsgiFrame& frame, Eigen::Vector2i p, Eigen::Vector2i offset) {
  return clamp_to(p / scale(frame) + offset, low_size(frame));
}

Eigen::Vector2i traced_pixel(const SsgiFrame& frame, Eigen::Vector2i cell) {
  const Eigen::Vector2i o(static_cast<int>(frame.common.sample_data.subframe_offset[0]),
                          static_cast<int>(frame.common.sample_data.subframe_offset[1]));
  // The last cell can overhang the image, so the clamp is needed: at width 5 and scale 2, cell 2
  // with subframe offset 1 would be pixel 5 and becomes 4.
  return clamp_to(cell * scale(frame) + o, size(frame));
}

const Eigen::Vector4f& at_cell(const SsgiFrame& frame, const Texels& t, Eigen::Vector2i cell) {
  // Rows are low_size wide, so t must be a trace-resolution texture; a full-resolution one would
  // be read with the wrong stride.
  return t[static_cast<std::size_t>(cell.y()) * low_size(frame).x() + cell.x()];
}

bool normal_has(const SsgiFrame& frame, Eigen::Vector2i q, std::uint32_t bit) {
  // The w channel of the normal texture holds class bits stored as a whole number in a float.
  return (static_cast<std::uint32_t>(frame.normals[frame.index(q)].w()) & bit) != 0;
}

// One bad component discards the whole texel, so a NaN cannot spread into the neighbourhood
// statistics.
Eigen::Vector4f finite_or_zero(const Eigen::Vector4f& v) { return is_finite(v) ? v : Eigen::Vector4f::Zero(); }

}  // namespace

// Rebuilds indirect light at full resolution from nine jittered cells. Depth and normal are
// compared at the pixel each cell was traced from, while the value comes from the cell itself.
// Untagged and background pixels give zero.
Eigen::Vector4f spatial_indirect(const SsgiFrame& frame, const Texels& noisy, Eigen::Vector2i p) {
  const float depth = frame.hi_z_at(p, 0);
  if ((tag_bits(frame, p) & indirect_bit) == 0 || depth <= 0.0f) return Eigen::Vector4f::Zero();
  // At full resolution each pixel has its own trace, so nothing needs to be gathered.
  if (scale(frame) == 1) return noisy[frame.index(p)];
  const float dc = linear_eye_depth(frame.common.view, depth);
  const Eigen::Vector3f nc = world_normal(frame, p);
  const Eigen::Vector4f raw = blue_noise_at(frame, p);
  const Eigen::Vector2f noise =
      Eigen::Vector2f(raw.y(), raw.w()) + Eigen::Vector2f(frame.common.sample_data.offset[0], frame.common.sample_data.offset[1]);
  Eigen::Vector4f sum = Eigen::Vector4f::Zero();
  float total = 0.0f;
  for (std::uint32_t i = 0; i < 9; ++i) {
    const Eigen::Vector2i offset =
        round_offset((fract(hammersley(i, 9) + noise) - Eigen::Vector2f::Constant(0.5f)) * 8.0f);
    const Eigen::Vector2i cell = cell_of(frame, p, offset);
    const Eigen::Vector2i q = traced_pixel(frame, cell);
    const Eigen::Vector3f n = world_normal(frame, q);
    const float d = linear_eye_depth(frame.common.view, frame.hi_z_at(q, 0));
    // A linear depth difference of 0.5 halves the weight, and a perpendicular normal divides it by
    // 16. Taps outside the indirect class count as 0.
    const float weight = std::exp2(-2.0f * std::abs(dc - d) - 4.0f * (1.0f - std::max(nc.dot(n), 0.0f))) *
                         (normal_has(frame, q, indirect_bit) ? 1.0f : 0.0f);
    sum += at_cell(frame, noisy, cell) * weight;
    total += weight;
  }
  return sum * safe_rcp(total);
}

// Resolves reflections by reusing neighbouring rays, each reweighted by how likely this pixel's
// own GGX lobe would have been to produce it. A pixel without the class bit returns a default
// result, whereas a tagged background pixel gets an explicit zero.
SpatialReflection spatial_reflection(const SsgiFrame& frame, const Texels& noisy, const Texels& rays,
                                     Eigen::Vector2i p, bool glossy) {
  const std::uint32_t bit = glossy ? glossy_bit : mirror_bit;
  SpatialReflection out;
  if ((tag_bits(frame, p) & bit) == 0) return out;
  const float depth = frame.hi_z_at(p, 0);
  if (depth <= 0.0f) {
    out.value = Eigen::Vector4f::Zero();
    return out;
  }
  const ViewUniform& view = frame.common.view;
  // The low 8 bits of the surface tag hold perceptual roughness as a unorm byte.
  const float pr = static_cast<float>(static_cast<std::uint32_t>(frame.surface_tags[frame.index(p)]) & 255u) * inv_255;
  const float a = perceptual_roughness_to_roughness(pr);
  const Eigen::Vector2f uv = pixel_uv(frame, p);
  const Eigen::Vector3f vP = screen_point_to_view(view, depth, uv);
  const Eigen::Vector3f vV = (-vP).normalized();
  const Eigen::Vector3f wN = world_normal(frame, p);
  const Eigen::Vector3f vN = world_dir_to_view(view, wN);
  const Eigen::Vector3f wV = (view.world_position.head<3>() - screen_point_to_world(view, depth, uv)).normalized();
  const Eigen::Vector3f Vt = to_tangent_frame(wV, wN);
  const Eigen::Vector4f raw = blue_noise_at(frame, p);
  const Eigen::Vector2f noise = Eigen::Vector2f(raw.y(), raw.w()) + Eigen::Vector2f::Constant(frame.common.sample_data.offset[1]);
  // The kernel grows with roughness and is full from 0.125 on, with 16 taps and extent 12.
  // Roughness 1/32 gives f = 0.25, so 5 taps and extent 6.
  const float f = saturate(8.0f * pr);
  auto count = 1u + static_cast<std::uint32_t>(std::floor(15.0f * f + 0.5f));
  float extent = 12.0f * std::sqrt(f);
  // At reduced resolution even a perfect mirror needs neighbours, because most pixels have no ray
  // of their own.
  if (scale(frame) > 1) {
    extent = std::max(extent, 3.0f);
    count = std::max(count, 5u);
  }
  Eigen::Vector4f sum = Eigen::Vector4f::Zero();
  float total = 0.0f;
  for (std::uint32_t i = 0; i < count; ++i) {
    const Eigen::Vector2f u = fract(hammersley(i, count) + noise);
    // Glossy taps cover the full extent on each side, mirror taps only half of it.
    const Eigen::Vector2i offset = glossy ? round_offset((2.0f * u - Eigen::Vector2f::Ones()) * extent)
                                          : round_offset((u - Eigen::Vector2f::Constant(0.5f)) * extent);
    // Recorded before any rejection, so offsets holds one entry per tap, including skipped ones.
    out.offsets.push_back(offset);
    const Eigen::Vector2i cell = cell_of(frame, p, offset);
    const Eigen::Vector2i q = traced_pixel(frame, cell);
    if (!normal_has(frame, q, bit)) continue;
    const Eigen::Vector4f L = at_cell(frame, noisy, cell);
    const Eigen::Vector4f ray = at_cell(frame, rays, cell);
    const Eigen::Vector3f d = ray.head<3>();
    const float inverse_pdf = ray.w();
    // rays carries the direction in xyz and the inverse pdf in w; a pdf that isn't positive marks
    // a ray that cannot be reused.
    if (inverse_pdf <= 0.0f || !is_finite(inverse_pdf) || !is_finite(d) || !is_finite(L)) continue;
    // Depth is compared here as stored, not linearised as in spatial_indirect.
    const float bilateral = std::exp2(-4.0f * std::abs(depth - frame.hi_z_at(q, 0)) -
                                      4.0f * (1.0f - std::max(vN.dot(view_normal(frame, q)), 0.0f)));
    const Eigen::Vector3f half_sum = vV + d;
    const float half_sum2 = half_sum.squaredNorm();
    // A ray pointing straight away from the view vector cancels it, leaving no half vector to
    // normalise.
    if (!is_finite(half_sum2) || half_sum2 <= 1e-12f) continue;
    const float NoH = std::max(0.0f, vN.dot(half_sum.normalized()));
    if (NoH <= 0.0f) continue;
    const float local_pdf = visible_ggx_pdf(Vt, NoH, a);
    if (local_pdf <= 0.0f || !is_finite(local_pdf)) continue;
    // The ratio of this pixel's pdf to the one the ray was drawn with: a local pdf of 2 and an
    // inverse pdf of 0.25 give 0.5 before the bilateral factor.
    const float weight = std::max(0.0f, local_pdf * inverse_pdf) * bilateral;
    sum += L * weight;
    total += weight;
  }
  out.value = sum * safe_rcp(total);
  return out;
}

// Blends the current value with reprojected history. Each test that history fails, whether off
// screen, background, mismatched depth or not finite, falls back to the current value alone. No
// value is returned for pixels outside the class.
std::optional<Eigen::Vector4f> temporal(const SsgiFrame& frame, const TemporalInputs& in, std::uint32_t class_bit,
                                        Eigen::Vector2i p) {
  if ((tag_bits(frame, p) & class_bit) == 0) return std::nullopt;
  const Eigen::Vector2f motion = in.motion_vectors[frame.index(p)].head<2>();
  const float current_depth = frame.depth[frame.index(p)];
  if (current_depth <= 0.0f) return Eigen::Vector4f::Zero();
  Eigen::Vector4f mean = Eigen::Vector4f::Zero(), second = Eigen::Vector4f::Zero();
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      const Eigen::Vector4f v = finite_or_zero(in.current[frame.index(clamp_to(p + Eigen::Vector2i(x, y), size(frame)))]);
      mean += v;
      second += v.cwiseProduct(v);
    }
  mean /= 9.0f;
  second /= 9.0f;
  // Rounding can make the variance slightly negative, so it is clamped before the root.
  const Eigen::Vector4f deviation = (second - mean.cwiseProduct(mean)).cwiseMax(0.0f).cwiseSqrt();
  const Eigen::Vector4f current = finite_or_zero(in.current[frame.index(p)]);
  // The box is one deviation around the mean, widened to include the current value. Eight zeros
  // and a 9 give mean 1 and deviation 2.83, but if the centre is the 9, the upper bound is 9.
  const Eigen::Vector4f box_min = (mean - deviation).cwiseMin(current), box_max = (mean + deviation).cwiseMax(current);
  const Eigen::Vector2f previous_uv = pixel_uv(frame, p) - motion;
  // This must come before the conversion to int, which is undefined for NaN; excluding 1 keeps the
  // truncated pixel inside the viewport.
  if (!is_finite(previous_uv) || previous_uv.minCoeff() < 0.0f || previous_uv.maxCoeff() >= 1.0f) return current;
  const Eigen::Vector2i previous(static_cast<int>(previous_uv.x() * frame.common.settings.viewport[0]),
                                 static_cast<int>(previous_uv.y() * frame.common.settings.viewport[1]));
  const float previous_depth = in.previous_depth[frame.index(previous)];
  if (previous_depth <= 0.0f) return current;
  const float Dp = linear_eye_depth(frame.common.view, previous_depth), Dc = linear_eye_depth(frame.common.view, current_depth);
  // The tolerance is 2% of the larger depth but at least 0.01: 0.2 at depth 10. A larger gap means
  // that another surface was there.
  if (std::abs(Dc - Dp) > std::max(0.01f, 0.02f * std::max(Dp, Dc))) return current;
  Eigen::Vector4f history = in.history[frame.index(previous)];
  if (!is_finite(history)) return current;
  // Clamping to the local range limits ghosting from history that no longer fits.
  history = history.cwiseMax(box_min).cwiseMin(box_max);
  // History counts for half at rest and for nothing once motion reaches half the screen; motion of
  // 0.1 gives 0.4.
  const float k = saturate(0.5f * (1.0f - 2.0f * motion.norm()));
  Eigen::Vector4f out;
  // Only rgb is blended; w stays current.
  out << current.head<3>() + (history.head<3>() - current.head<3>()) * k, current.w();
  return out;
}

// Blurs along one direction, params.radius being the step between taps, so a two-dimensional blur
// takes several calls. Background returns its input before the class test; other pixels outside
// the class return no value.
std::optional<Eigen::Vector4f> bilateral(const SsgiFrame& frame, const Texels& input,
                                         const render_toolkit::ssgi::DenoiseParams& params, std::uint32_t class_bit,
                                         Eigen::Vector2i p) {
  struct Tap {
    bool valid;
    Eigen::Vector4f value;
    Eigen::Vector3f normal;
    float linear_depth;
  };
  const auto tap_at = [&](Eigen::Vector2i q) {
    const float depth = frame.hi_z_at(q, 0);
    Tap tap{false, input[frame.index(q)], world_normal(frame, q), linear_eye_depth(frame.common.view, depth)};
    // The tap's value and linear depth are computed even for background, so valid must be checked
    // before they are used.
    tap.valid = normal_has(frame, q, class_bit) && depth > 0.0f && is_finite(tap.linear_depth) && is_finite(tap.value);
    return tap;
  };
  const Tap centre = tap_at(p);
  if (frame.hi_z_at(p, 0) <= 0.0f) return centre.value;
  if (!normal_has(frame, p, class_bit)) return std::nullopt;
  Eigen::Vector4f result = Eigen::Vector4f::Zero();
  if (centre.valid) {
    // A range of 10 gives sigma 1 and taps at r = 1 to 5 on each side. The falloff depends on r,
    // not on the distance in pixels.
    const float sigma = 0.1f * static_cast<float>(params.range);
    const Eigen::Vector2i step(params.radius[0], params.radius[1]);
    Eigen::Vector4f sum = centre.value;
    // The centre starts with weight 1, so the division below is defined even if all taps are
    // rejected.
    float total = 1.0f;
    for (int side = -1; side <= 1; side += 2)
      for (int r = 1; r <= params.range / 2; ++r) {
        const Tap tap = tap_at(clamp_to(p + side * r * step, size(frame)));
        if (!tap.valid) continue;
        const float cos_angle = std::max(centre.normal.dot(tap.normal), 0.0f);
        // Normals more than 60 degrees apart are cut off entirely instead of fading out.
        if (cos_angle < 0.5f) continue;
        const float weight = std::exp2(-static_cast<float>(r * r) / (2.0f * sigma * sigma) -
                                       std::abs(centre.linear_depth - tap.linear_depth) - 4.0f * (1.0f - cos_angle));
        sum += tap.value * weight;
        total += weight;
      }
    result = sum / total;
  }
  // For reflection classes w is not blurred and keeps the centre's value.
  if (class_bit != indirect_bit) result.w() = centre.value.w();
  return result;
}

// Combines filtered light with the surface: irradiance is tinted by base color, and reflection is
// scaled by an environment BRDF approximation. Background returns a default Composition.
Composition upsample(const SsgiFrame& frame, const std::vector<std::array<std::uint32_t, 4>>& gbuffer,
                     const Texels& irradiance, const Texels& reflection, Eigen::Vector2i p) {
  const float depth = frame.depth[frame.index(p)];
  if (depth <= 0.0f) return {};
  const app_framework::pbr::GBufferSample g = app_framework::pbr::unpack_gbuffer(gbuffer[frame.index(p)]);
  const float dielectric = 1.0f - g.metallic;
  const Eigen::Vector4f& E = irradiance[frame.index(p)];
  const Eigen::Vector4f& R = reflection[frame.index(p)];
  const Eigen::Vector3f N = world_normal(frame, p);
  const Eigen::Vector3f V =
      (frame.common.view.world_position.head<3>() - screen_point_to_world(frame.common.view, depth, pixel_uv(frame, p))).normalized();
  // The floor keeps grazing or back-facing views from passing zero or less to the BRDF fit.
  const float NoV = std::max(N.dot(V), 0.0001f);
  const Eigen::Vector3f f0 = specular_f0(g.base_color, g.metallic, g.reflectance);
  const Eigen::Vector2f AB = env_brdf_approx(perceptual_roughness_to_roughness(g.perceptual_roughness), NoV);
  const Eigen::Vector3f reflected = R.head<3>().cwiseProduct(f0 * AB.x() + Eigen::Vector3f::Constant(AB.y()));
  Composition out;
  // Metals have no diffuse part, so dielectric fades irradiance out: at metallic 1 only the
  // reflection remains. The fourth component is one minus the reflection's w.
  out.ssgi << E.head<3>().cwiseProduct(g.base_color) * dielectric + reflected, 1.0f - R.w();
  // Pure metals get 1, since no diffuse light is left to occlude.
  out.ssao = dielectric > 0.0f ? E.w() : 1.0f;
  return out;
}

}  // namespace render_toolkit_test::ssgi_ref
