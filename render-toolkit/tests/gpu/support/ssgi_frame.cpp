/*
 * Builds SSGI inputs on the CPU by casting one ray per pixel at a set of planes. make_frame sets
 * up the camera, the settings and an all-sky frame; trace_planes then overwrites the pixels that
 * hit a plane and rebuilds the depth pyramid. Both use the matrices of view_uniform, so the traced
 * depth matches the view record stored in the same frame. Pixels without a hit keep what they
 * held, so a second trace layers over the first.
 */
#include "support/ssgi_frame.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <Eigen/Geometry>

#include "app_framework/render/camera.hpp"

namespace render_toolkit_test {

using app_framework::render::ViewUniform;

ViewUniform view_uniform(std::uint32_t width, std::uint32_t height, const Eigen::Vector3f& eye,
                         const Eigen::Vector3f& target, float fov) {
  // The view looks down −Z with +Y up.
  const Eigen::Vector3f back = (eye - target).normalized();
  // The cross product vanishes for a view along Y, so eye and target must differ in x or z. With
  // back = (0, 0, 1), right is (1, 0, 0) and up is (0, 1, 0).
  const Eigen::Vector3f right = Eigen::Vector3f::UnitY().cross(back).normalized();
  Eigen::Matrix4f world_from_view = Eigen::Matrix4f::Identity();
  world_from_view.block<3, 1>(0, 0) = right;
  world_from_view.block<3, 1>(0, 1) = back.cross(right);
  world_from_view.block<3, 1>(0, 2) = back;
  world_from_view.block<3, 1>(0, 3) = eye;
  app_framework::render::Projection projection;
  projection.kind = app_framework::render::PerspectiveProjection{fov, 0.1f, 1000.0f};
  ViewUniform view;
  view.clip_from_view = projection.clip_from_view(static_cast<float>(width), static_cast<float>(height));
  view.view_from_clip = view.clip_from_view.inverse();
  view.world_from_view = world_from_view;
  view.view_from_world = world_from_view.inverse();
  view.clip_from_world = view.clip_from_view * view.view_from_world;
  view.unjittered_clip_from_world = view.clip_from_world;
  view.world_from_clip = view.clip_from_world.inverse();
  view.world_position << eye, 1.0f;
  view.viewport = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
  view.jitter_mip_bias = Eigen::Vector4f::Zero();
  return view;
}

SsgiFrame make_frame(std::uint32_t width, std::uint32_t height, const Eigen::Vector3f& eye,
                     const Eigen::Vector3f& target, float fov) {
  SsgiFrame frame;
  frame.width = width;
  frame.height = height;
  frame.common.view = view_uniform(width, height, eye, target, fov);
  frame.common.view_prev = {frame.common.view.clip_from_world, frame.common.view.view_from_world};
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  frame.common.settings.resolution_scale = 1;
  frame.common.settings.target = {w, h, 1.0f / w, 1.0f / h};
  frame.common.settings.viewport = frame.common.settings.target;
  const std::size_t n = std::size_t{width} * height;
  frame.depth.assign(n, 0.0f);
  frame.normals.assign(n, Eigen::Vector4f::Zero());
  frame.surface_tags.assign(n, 0.0f);
  frame.radiance.assign(n, Eigen::Vector4f::Zero());
  frame.blue_noise = noise_texture(1);
  frame.hi_z = hi_z_reference(frame.depth, frame.width, frame.height);
  return frame;
}

void trace_planes(SsgiFrame& frame, const std::vector<TracedPlane>& planes) {
  const Eigen::Vector3f eye = frame.common.view.world_position.head<3>();
  for (std::uint32_t y = 0; y < frame.height; ++y)
    for (std::uint32_t x = 0; x < frame.width; ++x) {
      // Row 0 is the top, hence the flipped y: in a 4 × 4 frame pixel (0, 0) maps to (−0.75,
      // 0.75).
      const Eigen::Vector2f ndc(2.0f * (x + 0.5f) / frame.width - 1.0f, 1.0f - 2.0f * (y + 0.5f) / frame.height);
      // Any finite depth gives the same ray. Depth 0 would lie at infinity, where w is 0 and the
      // division below fails.
      const Eigen::Vector4f far = frame.common.view.world_from_clip * Eigen::Vector4f(ndc.x(), ndc.y(), 0.5f, 1.0f);
      const Eigen::Vector3f ray = (far.head<3>() / far.w() - eye).normalized();
      float nearest = std::numeric_limits<float>::infinity();
      const TracedPlane* hit = nullptr;
      for (const TracedPlane& plane : planes) {
        const float along = plane.normal.dot(ray);
        if (along == 0.0f) continue;
        // Solves n · (eye + t · ray) = offset. From height 2 over the plane y = 0, a ray with y =
        // −0.5 gives t = −2 / −0.5 = 4. The strict comparison below keeps the earlier plane on a
        // tie.
        const float t = (plane.offset - plane.normal.dot(eye)) / along;
        if (t > 0.0f && t < nearest) {
          nearest = t;
          hit = &plane;
        }
      }
      const std::size_t i = std::size_t{y} * frame.width + x;
      if (!hit) continue;
      const Eigen::Vector3f world = eye + ray * nearest;
      const Eigen::Vector4f clip = frame.common.view.clip_from_world * world.homogeneous();
      frame.depth[i] = clip.z() / clip.w();
      const TracedSurface& s = hit->surface;
      const std::uint32_t r8 = static_cast<std::uint32_t>(std::floor(s.perceptual_roughness * 255.0f));
      // Roughness below 1/255 floors to 0 and counts as mirror; a full metal has no indirect bit.
      // Roughness 0.5 and metallic 0 give r8 = 127 and bits 4 | 2 = 6, so the tag is 6 · 256 + 127
      // = 1663, which a float holds exactly.
      const std::uint32_t bits = (s.metallic < 1.0f ? indirect_bit : 0u) | (r8 > 0 ? glossy_bit : mirror_bit);
      frame.normals[i] << hit->normal * 0.5f + Eigen::Vector3f::Constant(0.5f), static_cast<float>(bits);
      frame.surface_tags[i] = static_cast<float>(bits << 8 | r8);
      frame.radiance[i] = s.radiance(world);
    }
  // The pyramid is derived from depth, so it must be rebuilt after the last depth write.
  frame.hi_z = hi_z_reference(frame.depth, frame.width, frame.height);
}

// The arithmetic wraps modulo 2³² by design. Only the top 24 bits reach the float, so the
// conversion is exact and the result stays below 1.
float hash_noise(std::uint32_t i, std::uint32_t seed) {
  std::uint32_t h = i * 747796405u + seed * 2891336453u + 1u;
  h = ((h >> ((h >> 28u) + 4u)) ^ h) * 277803737u;
  h = (h >> 22u) ^ h;
  return static_cast<float>(h >> 8) / 16777216.0f;
}

Texels noise_texture(std::uint32_t seed) {
  Texels texels(64 * 64);
  for (std::uint32_t i = 0; i < texels.size(); ++i)
    for (std::uint32_t c = 0; c < 4; ++c)
      texels[i][c] = std::floor(hash_noise(4 * i + c, seed) * 256.0f) / 255.0f;
  return texels;
}

std::uint32_t tag_bits(const SsgiFrame& frame, Eigen::Vector2i p) {
  return static_cast<std::uint32_t>(frame.surface_tags[frame.index(p)]) >> 8;
}

}  // namespace render_toolkit_test
