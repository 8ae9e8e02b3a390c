/*
 * Evaluates three SSGI passes for one pixel of an SsgiFrame: fetching last frame's light, marching
 * a reflection ray and scanning for indirect diffuse light. The three entry points do not call
 * each other; they share the frame's views, depth, normals, radiance and settings, and change none
 * of them. Depth is reversed, so 0 is sky and a larger value is nearer. Rays are built in view or
 * world space, then followed in uv with y pointing down, which is why y is flipped wherever NDC
 * becomes uv.
 */
#include "support/ssgi_trace_reference.hpp"

#include <algorithm>
#include <cmath>

#include <Eigen/Geometry>

#include "support/pbr_reference.hpp"
#include "support/ssgi_common_reference.hpp"

namespace render_toolkit_test::ssgi_ref {

namespace {

Eigen::Vector2f view_size(const SsgiFrame& frame) { return {frame.common.settings.viewport[0], frame.common.settings.viewport[1]}; }

// Floors before the cast because a plain cast rounds towards zero: -0.25 must give pixel -1, not
// 0.
Eigen::Vector2i floor_pixel(const Eigen::Vector2f& v) {
  return {static_cast<int>(std::floor(v.x())), static_cast<int>(std::floor(v.y()))};
}

// Limits each channel on its own, so a colour with one channel above π changes hue.
Eigen::Vector3f min_pi(const Eigen::Vector3f& v) { return v.cwiseMin(pi); }

}  // namespace

// Takes the pixel to world space with the current view and to clip space with the previous one.
// There is no depth comparison with the last frame, so a point that was hidden then receives the
// light of whatever covered it.
Eigen::Vector4f prepare(const SsgiFrame& frame, const Texels& previous_radiance, Eigen::Vector2i p) {
  const float depth = frame.depth[frame.index(p)];
  if (depth <= 0.0f) return Eigen::Vector4f::Zero();
  const Eigen::Vector3f world = screen_point_to_world(frame.common.view, depth, pixel_uv(frame, p));
  const Eigen::Vector4f c = frame.common.view_prev.clip_from_world * world.homogeneous();
  // The perspective division below needs a w that is finite and not close to 0.
  if (!is_finite(c.w()) || std::abs(c.w()) <= 1e-6f) return Eigen::Vector4f::Zero();
  const Eigen::Vector2f ndc = c.head<2>() / c.w();
  const Eigen::Vector2f uv(0.5f * ndc.x() + 0.5f, 0.5f - 0.5f * ndc.y());
  // The finite test comes first because NaN passes both range comparisons. The upper bound
  // excludes 1 itself: at width 128, uv 1 would floor to column 128, one past the last.
  if (!is_finite(uv) || uv.minCoeff() < 0.0f || uv.maxCoeff() >= 1.0f) return Eigen::Vector4f::Zero();
  // Indexed with the frame's own layout, so previous_radiance must have the frame's dimensions.
  return previous_radiance[frame.index(floor_pixel(uv.cwiseProduct(view_size(frame))))];
}

// Marches through the depth pyramid in uv and NDC depth. The step grows while the ray is in front
// of the surfaces and shrinks when it falls behind one; only a sample behind a surface at the
// finest step can be a hit. Without a hit the radiance stays 0, but the direction, inverse PDF and
// last pixel are still returned.
Reflection ssr(const SsgiFrame& frame, Eigen::Vector2i p, bool glossy) {
  const ViewUniform& view = frame.common.view;
  const Eigen::Vector2f uv = pixel_uv(frame, p), size = view_size(frame);
  const float depth = frame.hi_z_at(p, 0);
  Reflection out;
  if (depth <= 0.0f) return out;
  // The low byte of the tag is the perceptual roughness; the class bits above it are masked off.
  const float pr = static_cast<float>(static_cast<std::uint32_t>(frame.surface_tags[frame.index(p)]) & 255u) * inv_255;
  const float a = perceptual_roughness_to_roughness(pr);
  const Eigen::Vector3f vP = screen_point_to_view(view, depth, uv);
  const Eigen::Vector3f wN = world_normal(frame, p);
  const Eigen::Vector3f vN = world_dir_to_view(view, wN);
  const Eigen::Vector3f vV = (-vP).normalized();
  const Eigen::Vector3f clip(2.0f * uv.x() - 1.0f, 1.0f - 2.0f * uv.y(), depth);
  const Eigen::Vector3f wP = screen_point_to_world(view, depth, uv);
  const Eigen::Vector3f wV = (view.world_position.head<3>() - wP).normalized();
  const Eigen::Vector4f noise = sample_blue_noise(frame, p);

  Eigen::Vector3f d;
  float inverse_pdf = 1e-6f;
  if (glossy) {
    const Eigen::Vector3f L = sample_visible_ggx_reflection(noise.head<2>(), a, wN, wV);
    // The half vector is rebuilt from the sampled direction because the PDF needs its angle to the
    // normal. If L is almost opposite to wV the sum has no direction to normalise.
    const Eigen::Vector3f h = wV + L;
    const float h2 = h.squaredNorm();
    if (!is_finite(L) || !is_finite(h2) || h2 <= 1e-12f) {
      out.degenerate = true;
      return out;
    }
    const Eigen::Vector3f H = h / std::sqrt(h2);
    const float NoH = std::max(0.0f, wN.dot(H));
    const float pdf = visible_ggx_pdf(to_tangent_frame(wV, wN), NoH, a);
    // Small densities are capped and unusable ones give 0: a pdf of 0.5 gives 2, 1e-6 gives 65504
    // rather than a million, and 0 or NaN gives 0.
    inverse_pdf = pdf > 0.0f && is_finite(pdf) ? std::min(1.0f / pdf, 65504.0f) : 0.0f;
    d = world_dir_to_view(view, L);
  } else {
    d = reflect(-vV, vN);
  }
  const float jitter = interlieved_gradient_noise(p.cast<float>(), 5.0f, frame.common.sample_data.offset[0]);
  const Eigen::Vector3f start(uv.x(), uv.y(), depth_view_to_ndc(view, vP.z()));
  const Eigen::Vector3f end = view_point_to_ndc(view, vP + d);
  Eigen::Vector3f dir = (end - clip).normalized();
  // Picks the screen axis along which the ray crosses more pixels. At 128 pixels wide, pixel is
  // 1/64, and with the xy halving below a unit step moves dir.x / 128 in uv, so no more than one
  // pixel.
  const bool vertical = std::abs(dir.x()) * size.x() < std::abs(dir.y()) * size.y();
  const float pixel = vertical ? 2.0f / size.y() : 2.0f / size.x();
  // Turns the NDC direction into a uv one: y is flipped and xy halved, while z stays an NDC depth
  // difference.
  dir.y() = -dir.y();
  dir.head<2>() *= 0.5f;
  Eigen::Vector3f q = start + dir * pixel * 0.5f;
  // Roughness up to 0.2 gives 0 and from 0.7 gives 1. At 0.45 f is 0.5, so the march starts at
  // level 2 with steps of four pixels.
  const float f = saturate(2.0f * pr - 0.4f);
  const int max_level = glossy ? 6 : 4;
  int level = static_cast<int>(std::floor(4.0f * f));
  bool hit = false;
  for (std::uint32_t i = 0; i <= frame.common.settings.r_num_step; ++i) {
    // The pyramid level read depends on the iteration and roughness, not on `level`, which sets
    // only the step length. With f = 1 the eighth iteration (i = 7) reads level 3; with f = 0
    // every read is from level 0.
    const int lod = std::min(static_cast<int>(std::floor(std::log2(1.0f + static_cast<float>(i)) * f)), max_level);
    const float cell = pixel * std::exp2(static_cast<float>(level));
    const Eigen::Vector3f next = q + dir * (cell + pixel * jitter);
    if (next.x() >= 1.0f || next.y() >= 1.0f || next.x() <= 0.0f || next.y() <= 0.0f) break;
    const float scale = std::exp2(static_cast<float>(lod));
    const Eigen::Vector2i texel = floor_pixel(Eigen::Vector2f(next.x() * size.x() / scale, next.y() * size.y() / scale));
    const float z = frame.hi_z_at(texel, static_cast<std::uint32_t>(lod)) + depth_bias;
    // The ray is nearer than the nearest surface in the cell, so the space is free: advance and
    // lengthen the next step.
    if (z < next.z()) {
      level = std::min(max_level, level + 1);
      q = next;
      continue;
    }
    // Behind something: retry from the same q with half the step until the finest step fails too.
    // Only then does q advance and the thickness test run.
    level -= 1;
    if (level >= 0) continue;
    q = next;
    const float dz = next.z() - z;
    const float dv = linear_eye_depth(view, next.z()) - linear_eye_depth(view, z);
    // Accepts a ray strictly behind the surface by less than the thickness, or by less than four
    // steps' worth of depth, so that steep rays do not jump over thin surfaces. `cell` is one
    // pixel here, since level was 0 when it was computed.
    if (dv > 0.0f && (dv < frame.common.settings.thickness || std::abs(dz) < std::abs(dir.z()) * cell * 4.0f)) {
      hit = true;
      break;
    }
    // Too far behind to be a hit: the ray passes behind the object and goes on at the finest step.
    level = 0;
  }
  const Eigen::Vector2i c = floor_pixel(q.head<2>().cwiseProduct(size));
  // Drops a hit on a surface whose normal points away from the incoming ray, as when it is reached
  // from behind.
  if (hit && (-d).dot(view_normal(frame, c)) < 0.0f) hit = false;
  out.hit = hit;
  out.hit_pixel = c;
  if (hit) out.radiance << min_pi(frame.radiance[frame.index(c)].head<3>()), 1.0f;
  out.direction_inverse_pdf << d, inverse_pdf;
  return out;
}

// Cuts the hemisphere into slices that contain the view vector and walks each slice to both sides
// on the screen. Each sample covers a range of 32 angular sectors, and only newly covered sectors
// let its light in. Slices are averaged by the length of the normal projected into them. Sky
// returns 0 in all four channels.
Eigen::Vector4f ssid(const SsgiFrame& frame, Eigen::Vector2i p) {
  constexpr float angle_scale = 1.05263f;
  const ViewUniform& view = frame.common.view;
  const auto& settings = frame.common.settings;
  const Eigen::Vector2f uv = pixel_uv(frame, p), size = view_size(frame);
  float depth = frame.hi_z_at(p, 0);
  if (depth <= 0.0f) return Eigen::Vector4f::Zero();
  depth += depth_bias;
  const Eigen::Vector3f vP = screen_point_to_view(view, depth, uv);
  const Eigen::Vector3f vN = view_normal(frame, p);
  if (vP.squaredNorm() < 1e-35f) return Eigen::Vector4f::Zero();
  const Eigen::Vector3f vV = (-vP).normalized();
  const Eigen::Vector2f lo(settings.viewport[2], settings.viewport[3]);
  const Eigen::Vector2f hi = Eigen::Vector2f::Ones() - lo;
  const Eigen::Vector4f noise = sample_blue_noise(frame, p);
  const std::uint32_t n = settings.num_ray, m = settings.num_step;
  const float step = 1.0f / static_cast<float>(m);
  // The absolute sine keeps directions in a half circle; the other half is reached by walking each
  // slice backwards.
  const auto circle = [](float r) {
    return Eigen::Vector2f(std::cos(2.0f * pi * r), std::abs(std::sin(2.0f * pi * r)));
  };
  Eigen::Vector2f dir = circle(noise.x() / (2.0f * static_cast<float>(n)));
  float weight = 0.0f, occlusion = 0.0f;
  Eigen::Vector3f radiance = Eigen::Vector3f::Zero();
  for (std::uint32_t k = 0; k < n; ++k) {
    // With n = 4 the slices are 45 degrees apart. With one or two rays the direction is not
    // recomputed, and the quarter turn at the loop's end makes the second slice perpendicular to
    // the first.
    if (n > 2) dir = circle((static_cast<float>(k) + noise.x()) / (2.0f * static_cast<float>(n)));
    const Eigen::Vector3f b_raw = vV.cross(Eigen::Vector3f(dir.x(), dir.y(), 0.0f));
    if (b_raw.squaredNorm() < 1e-35f) continue;
    const Eigen::Vector3f B = b_raw.normalized();
    const Eigen::Vector3f T = B.cross(vV);
    // Removes the part of the normal along the slice's axis B. gamma is then the signed angle from
    // the view vector to what is left, positive towards T.
    const Eigen::Vector3f np = vN - B * vN.dot(B);
    const float n_len = np.norm();
    if (n_len * n_len >= 1e-35f) {
      const float side_sign = np.dot(T) > 0.0f ? 1.0f : (np.dot(T) < 0.0f ? -1.0f : 0.0f);
      float gamma = side_sign * std::acos(std::clamp((np / n_len).dot(vV), -1.0f, 1.0f));
      // Shifts the sectors by a little over half a sector each way, to break up banding between
      // pixels.
      gamma += (noise.z() - 0.5f) * pi / 32.0f * angle_scale;
      Eigen::Vector2f e = view_dir_to_ndc(view, Eigen::Vector3f(dir.x(), dir.y(), 0.0f)).head<2>();
      // Distances to the screen border in both directions, halved from NDC to uv units. They are
      // taken before the y flip because the box test works in NDC.
      const Eigen::Vector2f border = line_unit_box_intersect_dist_safe(uv_to_ndc(uv), e) * 0.5f;
      e.y() = -e.y();
      std::uint32_t occupied = 0;
      Eigen::Vector3f slice = Eigen::Vector3f::Zero();
      for (int side = 0; side < 2; ++side) {
        const Eigen::Vector2f side_dir = side == 0 ? e : Eigen::Vector2f(-e);
        const float reach = side == 0 ? border.x() : border.y();
        for (std::uint32_t j = 0; j < m; ++j) {
          // Squaring t packs samples close to p: with four steps and noise 0.5, t is 0.125, 0.375,
          // 0.625 and 0.875, so the reach fractions are about 0.02, 0.14, 0.39 and 0.77.
          const float t = (static_cast<float>(j) + noise.y()) * step;
          const Eigen::Vector2f distance = lo + Eigen::Vector2f::Constant(t * t * reach);
          const Eigen::Vector2f sample_uv = (uv + side_dir.cwiseProduct(distance)).cwiseMax(lo).cwiseMin(hi);
          const Eigen::Vector2i c = floor_pixel(sample_uv.cwiseProduct(size));
          float zs = frame.hi_z_at(c, 0);
          if (zs <= 0.0f) continue;
          zs += depth_bias;
          const Eigen::Vector3f front = screen_point_to_view(view, zs, sample_uv);
          // Depth holds only front faces, so each sample is given a back face by pushing it away
          // from the viewer by the thickness.
          const Eigen::Vector3f back = front - vV * settings.thickness;
          const Eigen::Vector3f lf_raw = front - vP, lb_raw = back - vP;
          if (lf_raw.squaredNorm() < 1e-35f || lb_raw.squaredNorm() < 1e-35f) continue;
          const Eigen::Vector3f Lf = lf_raw.normalized(), Lb = lb_raw.normalized();
          Eigen::Vector2f theta(std::acos(std::clamp(Lf.dot(vV), -1.0f, 1.0f)),
                                std::acos(std::clamp(Lb.dot(vV), -1.0f, 1.0f)));
          // A sample covers at least 45 degrees behind its front edge, however thin or distant it
          // is.
          theta.y() = std::max(theta.x() + quarter_pi, theta.y());
          // Negative side: negate and swap, so the lower angle stays first. 30 to 75 degrees
          // becomes -75 to -30.
          if (side == 1) theta = Eigen::Vector2f(-theta.y(), -theta.x());
          const Eigen::Vector2f ab = (theta - Eigen::Vector2f::Constant(gamma)) * angle_scale;
          // Maps angles around the projected normal to 0..1. With gamma 0, 30 to 75 degrees gives
          // about 0.675 to 0.939, so first is 21, count is 9 and the mask is 0x1FF << 21.
          const Eigen::Vector2f r(saturate(ab.x() / pi + 0.5f), saturate(ab.y() / pi + 0.5f));
          const auto first = static_cast<std::uint32_t>(std::floor(32.0f * r.x()));
          const auto count = static_cast<std::uint32_t>(std::ceil(32.0f * (r.y() - r.x())));
          // Shifting a 32-bit value by 32 is undefined in C++, so a full range and a start at r.x
          // = 1 are handled apart.
          const std::uint32_t bits = count >= 32 ? ~0u : (1u << count) - 1u;
          const std::uint32_t mask = first >= 32 ? 0u : bits << first;
          // Sectors taken by earlier samples do not count again. Samples run outwards on each
          // side, so nearer ones block farther ones, and `occupied` must be updated only after
          // this line.
          const float visible = static_cast<float>(bit_count(mask & ~occupied)) / 32.0f;
          const Eigen::Vector3f nS = view_normal(frame, c);
          // The first factor asks whether the sample faces p, reaching full strength at 60 degrees
          // from its normal; the second is the receiver's cosine.
          const float facing = saturate(-2.0f * nS.dot(Lf)) * saturate(vN.dot(Lf));
          Eigen::Vector3f light = frame.radiance[frame.index(c)].head<3>() * facing * visible;
          if (light.maxCoeff() > 1.0f) light = colorspace_brightness_clamp_max(light, 1.0f);
          slice += light;
          occupied |= mask;
        }
      }
      weight += n_len;
      occlusion += static_cast<float>(bit_count(occupied)) / 32.0f * n_len;
      radiance += slice * n_len;
    }
    dir = Eigen::Vector2f(-dir.y(), dir.x());
  }
  const float w = safe_rcp(weight);
  radiance = radiance * w * pi;
  occlusion *= w;
  Eigen::Vector4f out;
  out << min_pi(radiance), 1.0f - occlusion;
  return out;
}

}  // namespace render_toolkit_test::ssgi_ref
