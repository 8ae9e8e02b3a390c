#pragma once

// Shadow maps. A light with shadows_enabled renders the depth of the shadow-casting meshes
// (all but those with mesh::NotShadowCaster) on its render layers into its maps before
// the views are drawn; lit surfaces (but meshes with mesh::NotShadowReceiver) look their
// point up in them:
//   DirectionalLight  cascades fitted to each camera's frustum (CascadeShadowConfig,
//                     a required component), square maps of DirectionalLightShadowMap::size
//   SpotLight         one perspective map over its outer cone (at most 1.5 rad wide on
//                     each side of its axis), PointLightShadowMap::size
//   PointLight        a cube map (six faces of 90°), PointLightShadowMap::size
// Biases move the looked-up point: shadow_depth_bias world units towards the light and
// shadow_normal_bias map texels (their world size at the point) along the surface normal.
// A camera's ShadowFilteringMethod says how the maps are filtered (Gaussian without one).
// Up to 8 spot and 8 point lights get maps (the first in light order); every mesh on a
// light's layers casts, whatever its material's alpha.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "tarven_utils/type_name.hpp"

namespace app_framework::pbr {

// Map sizes outside 1 … the device's largest texture are clamped to it (with a warning).

/// The size in texels of a directional light's cascade maps (a resource).
struct DirectionalLightShadowMap {
  std::uint32_t size = 2048;
};
/// The size in texels of spot-light maps and point-light cube faces (a resource).
struct PointLightShadowMap {
  std::uint32_t size = 1024;
};

/// How a camera's views filter shadow maps:
///   Hardware2x2  one comparison sample, bilinear over the 2×2 texels around the point
///   Gaussian     a 3×3 grid of such samples one texel apart, weighted (1 2 1)⊗(1 2 1) / 16
///   Temporal     eight samples on a disc of 1.5 texels, turned by a per-pixel angle that
///                changes every frame (for temporal anti-aliasing to smooth)
enum class ShadowFilteringMethod { Hardware2x2, Gaussian, Temporal };

/// Render world, on a view that draws meshes of its own choosing instead of the
/// framework's phases (a camera with a render schedule of its own): whether any of them
/// receives shadows. A view that says none gets no directional cascades, since nothing it
/// draws would look them up; a view without this is taken to draw receivers.
struct ViewShadowReceivers {
  bool any = true;
};

/// A directional light's cascades: cascade i covers view distances from
/// i == 0 ? minimum_distance : (1 − overlap_proportion) · bounds[i − 1] to bounds[i]; in
/// the overlap the two cascades are blended. Beyond the last bound nothing is shadowed.
/// At most max_cascades_per_light bounds are used.
struct CascadeShadowConfig {
  CascadeShadowConfig();
  CascadeShadowConfig(std::vector<float> bounds, float overlap_proportion, float minimum_distance);
  std::vector<float> bounds;
  float overlap_proportion;
  float minimum_distance;
};
inline constexpr std::uint32_t max_cascades_per_light = 4;

/// Builds a CascadeShadowConfig: the first cascade ends at first_cascade_far_bound, the
/// others split the rest up to maximum_distance geometrically,
///   bounds[i] = first · (maximum / first)^(i / (n − 1));
/// one cascade ends at maximum_distance.
struct CascadeShadowConfigBuilder {
  std::uint32_t num_cascades = 4;
  float minimum_distance = 0.1f;
  float maximum_distance = 1000.0f;
  float first_cascade_far_bound = 5.0f;
  float overlap_proportion = 0.2f;
  /// Faults unless 1 ≤ num_cascades ≤ max_cascades_per_light, 0 ≤ overlap_proportion < 1
  /// and 0 ≤ minimum_distance < first_cascade_far_bound ≤ maximum_distance (the first
  /// bound only matters with more than one cascade).
  CascadeShadowConfig build() const;
};

/// One cascade fitted to a view: an orthographic box along the light, with reversed depth
/// (the side towards the light at depth 1).
struct Cascade {
  Eigen::Matrix4f clip_from_world;
  /// The view distance the cascade ends at.
  float far_bound = 0.0f;
  /// The world size of one map texel.
  float texel_size = 0.0f;
};

/// The view-distance slices [near, far] the config's cascades cover (at most
/// max_cascades_per_light).
std::vector<std::pair<float, float>> cascade_slices(const CascadeShadowConfig& config);

/// The cascades of a directional light turned by `light_rotation` (it shines along the
/// rotated −Z) for a view with projection `clip_from_view` (reversed depth, as cameras
/// make) placed by `world_from_view`, on maps of `map_size` texels. Each box holds the
/// sphere around its frustum slice's corners, its centre snapped to whole texels in the
/// light's frame so that the map does not shimmer as the view moves; its side towards the
/// light reaches `casters` (world bounds of the shadow casters, min and max corner) so
/// that casters outside the slice still cast into it.
std::vector<Cascade> fit_cascades(const CascadeShadowConfig& config, const Eigen::Matrix4f& clip_from_view,
                                  const Eigen::Affine3f& world_from_view, const Eigen::Quaternionf& light_rotation,
                                  std::uint32_t map_size,
                                  const std::optional<std::pair<Eigen::Vector3f, Eigen::Vector3f>>& casters);

/// The eight corners of the view-distance slice [near, far] of a view, in world space.
std::array<Eigen::Vector3f, 8> frustum_slice_corners(const Eigen::Matrix4f& clip_from_view,
                                                     const Eigen::Affine3f& world_from_view, float near, float far);

/// The clip_from_world of a point light's cube face `face` (+X, −X, +Y, −Y, +Z, −Z) at
/// `position`, with reversed depth near / distance: a point in direction r lands where a
/// cube lookup of r reads the face.
Eigen::Matrix4f point_light_face_clip_from_world(const Eigen::Vector3f& position, std::uint32_t face, float near);
/// The clip_from_world of a spot light over its outer cone (square, reversed depth).
Eigen::Matrix4f spot_light_clip_from_world(const Eigen::Affine3f& world_from_light, float outer_angle, float near);

}  // namespace app_framework::pbr

TARVEN_TYPE_NAME(app_framework::pbr::DirectionalLightShadowMap, "app_framework::pbr::DirectionalLightShadowMap");
TARVEN_TYPE_NAME(app_framework::pbr::PointLightShadowMap, "app_framework::pbr::PointLightShadowMap");
TARVEN_TYPE_NAME(app_framework::pbr::ShadowFilteringMethod, "app_framework::pbr::ShadowFilteringMethod");
TARVEN_TYPE_NAME(app_framework::pbr::ViewShadowReceivers, "app_framework::pbr::ViewShadowReceivers");
TARVEN_TYPE_NAME(app_framework::pbr::CascadeShadowConfig, "app_framework::pbr::CascadeShadowConfig");
