#include "app_framework/pbr/shadows.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace app_framework::pbr {

CascadeShadowConfig::CascadeShadowConfig() : CascadeShadowConfig(CascadeShadowConfigBuilder{}.build()) {}

CascadeShadowConfig::CascadeShadowConfig(std::vector<float> bounds_, float overlap_proportion_, float minimum_distance_)
    : bounds(std::move(bounds_)), overlap_proportion(overlap_proportion_), minimum_distance(minimum_distance_) {}

CascadeShadowConfig CascadeShadowConfigBuilder::build() const {
  if (num_cascades == 0 || num_cascades > max_cascades_per_light)
    tarven_utils::fault(fmt::format("A directional light has 1 to {} shadow cascades, not {}", max_cascades_per_light,
                                    num_cascades));
  if (!(overlap_proportion >= 0.0f && overlap_proportion < 1.0f))
    tarven_utils::fault(fmt::format("The cascade overlap proportion {} is not in [0, 1)", overlap_proportion));
  const float first = num_cascades == 1 ? maximum_distance : first_cascade_far_bound;
  if (!(minimum_distance >= 0.0f && minimum_distance < first && first <= maximum_distance) ||
      !std::isfinite(maximum_distance))
    tarven_utils::fault(fmt::format("Cascade distances must grow: minimum {}, first far bound {}, maximum {}",
                                    minimum_distance, first, maximum_distance));
  std::vector<float> bounds(num_cascades);
  for (std::uint32_t i = 0; i < num_cascades; ++i)
    bounds[i] = num_cascades == 1 ? maximum_distance
                                  : first * std::pow(maximum_distance / first, static_cast<float>(i) / (num_cascades - 1));
  bounds.back() = maximum_distance;  // exactly, whatever pow rounds to
  return {std::move(bounds), overlap_proportion, minimum_distance};
}

std::vector<std::pair<float, float>> cascade_slices(const CascadeShadowConfig& config) {
  std::vector<std::pair<float, float>> slices;
  const std::size_t n = std::min<std::size_t>(config.bounds.size(), max_cascades_per_light);
  for (std::size_t i = 0; i < n; ++i)
    slices.emplace_back(i == 0 ? config.minimum_distance : (1.0f - config.overlap_proportion) * config.bounds[i - 1],
                        config.bounds[i]);
  return slices;
}

std::array<Eigen::Vector3f, 8> frustum_slice_corners(const Eigen::Matrix4f& clip_from_view,
                                                     const Eigen::Affine3f& world_from_view, float near, float far) {
  // Each corner edge runs through the unprojected points at depths 1 (the near plane) and
  // 0.5 (finite for reversed infinite and orthographic projections alike); it meets the
  // plane z = −d where the line's z does.
  const Eigen::Matrix4f view_from_clip = clip_from_view.inverse();
  auto unproject = [&](float x, float y, float z) {
    const Eigen::Vector4f p = view_from_clip * Eigen::Vector4f(x, y, z, 1.0f);
    return Eigen::Vector3f(p.head<3>() / p.w());
  };
  std::array<Eigen::Vector3f, 8> corners;
  std::size_t k = 0;
  for (const float d : {near, far})
    for (const float x : {-1.0f, 1.0f})
      for (const float y : {-1.0f, 1.0f}) {
        const Eigen::Vector3f a = unproject(x, y, 1.0f), b = unproject(x, y, 0.5f);
        const float t = (-d - a.z()) / (b.z() - a.z());
        corners[k++] = world_from_view * (a + (b - a) * t);
      }
  return corners;
}

std::vector<Cascade> fit_cascades(const CascadeShadowConfig& config, const Eigen::Matrix4f& clip_from_view,
                                  const Eigen::Affine3f& world_from_view, const Eigen::Quaternionf& light_rotation,
                                  std::uint32_t map_size,
                                  const std::optional<std::pair<Eigen::Vector3f, Eigen::Vector3f>>& casters) {
  const Eigen::Matrix3f light_from_world = light_rotation.normalized().toRotationMatrix().transpose();
  // The casters' highest z in the light's frame (+Z points at the light).
  float casters_top = -std::numeric_limits<float>::infinity();
  if (casters)
    for (int i = 0; i < 8; ++i) {
      const Eigen::Vector3f corner((i & 1) ? casters->second.x() : casters->first.x(),
                                   (i & 2) ? casters->second.y() : casters->first.y(),
                                   (i & 4) ? casters->second.z() : casters->first.z());
      casters_top = std::max(casters_top, (light_from_world * corner).z());
    }
  std::vector<Cascade> out;
  const float size = static_cast<float>(std::max(map_size, 2u));
  for (const auto& [near, far] : cascade_slices(config)) {
    const auto corners = frustum_slice_corners(clip_from_view, world_from_view, near, far);
    Eigen::Vector3f center = Eigen::Vector3f::Zero();
    for (const Eigen::Vector3f& c : corners) center += light_from_world * c;
    center /= 8.0f;
    float radius = 1e-6f;  // a degenerate slice still gets a box
    for (const Eigen::Vector3f& c : corners) radius = std::max(radius, (light_from_world * c - center).norm());
    // Half a side h = r (1 + 2 / size) keeps the sphere inside after the centre moves to
    // the texel grid (by at most half a texel, h / size).
    const float half = radius * (1.0f + 2.0f / size);
    const float texel = 2.0f * half / size;
    const float cx = std::round(center.x() / texel) * texel, cy = std::round(center.y() / texel) * texel;
    const float z_far = center.z() - radius;
    const float z_near = std::max(center.z() + radius, casters_top);
    // x, y to [−1, 1]; depth (z − z_far) / (z_near − z_far): 1 at the light's side.
    Eigen::Matrix4f ortho = Eigen::Matrix4f::Zero();
    ortho(0, 0) = 1.0f / half;
    ortho(0, 3) = -cx / half;
    ortho(1, 1) = 1.0f / half;
    ortho(1, 3) = -cy / half;
    ortho(2, 2) = 1.0f / (z_near - z_far);
    ortho(2, 3) = -z_far / (z_near - z_far);
    ortho(3, 3) = 1.0f;
    Eigen::Matrix4f light = Eigen::Matrix4f::Identity();
    light.topLeftCorner<3, 3>() = light_from_world;
    out.push_back({ortho * light, far, texel});
  }
  return out;
}

Eigen::Matrix4f point_light_face_clip_from_world(const Eigen::Vector3f& position, std::uint32_t face, float near) {
  // A cube lookup of r picks the face of its major axis ma and reads (sc / |ma|, tc / |ma|)
  // mapped to [0, 1]; the flipped viewport puts texel row v at 0.5 − ndc.y / 2, so
  // clip = (sc, −tc, near, |ma|).
  struct Face {
    Eigen::Vector3f sc, tc, ma;
  };
  using V = Eigen::Vector3f;
  static const Face faces[6] = {
      {V(0, 0, -1), V(0, -1, 0), V(1, 0, 0)},  {V(0, 0, 1), V(0, -1, 0), V(-1, 0, 0)},
      {V(1, 0, 0), V(0, 0, 1), V(0, 1, 0)},    {V(1, 0, 0), V(0, 0, -1), V(0, -1, 0)},
      {V(1, 0, 0), V(0, -1, 0), V(0, 0, 1)},   {V(-1, 0, 0), V(0, -1, 0), V(0, 0, -1)},
  };
  const Face& f = faces[face % 6];
  Eigen::Matrix4f m = Eigen::Matrix4f::Zero();
  m.block<1, 3>(0, 0) = f.sc.transpose();
  m.block<1, 3>(1, 0) = -f.tc.transpose();
  m(2, 3) = near;
  m.block<1, 3>(3, 0) = f.ma.transpose();
  m(0, 3) = -f.sc.dot(position);
  m(1, 3) = f.tc.dot(position);
  m(3, 3) = -f.ma.dot(position);
  return m;
}

Eigen::Matrix4f spot_light_clip_from_world(const Eigen::Affine3f& world_from_light, float outer_angle, float near) {
  // The light looks along its −Z; x and y over tan(outer) reach ±1 at the cone's edge;
  // reversed infinite depth near / −z.
  const float t = std::tan(std::clamp(outer_angle, 1e-3f, 1.5f));
  Eigen::Matrix4f projection = Eigen::Matrix4f::Zero();
  projection(0, 0) = 1.0f / t;
  projection(1, 1) = 1.0f / t;
  projection(2, 3) = near;
  projection(3, 2) = -1.0f;
  Eigen::Affine3f pose = Eigen::Affine3f::Identity();
  pose.linear() = world_from_light.linear();
  pose.linear().colwise().normalize();
  pose.translation() = world_from_light.translation();
  return projection * pose.inverse(Eigen::Isometry).matrix();
}

}  // namespace app_framework::pbr
