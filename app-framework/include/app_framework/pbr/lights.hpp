#pragma once

// Lights and what lights a view. Photometric units throughout, scaled by each camera's
// exposure in the shaders:
//   DirectionalLight  illuminance in lux, shining along its entity's −Z
//   PointLight        luminous power in lumens (intensity I = P / 4π candela), to `range`
//   SpotLight         a point light limited to a cone along its −Z between inner and outer angles
//   AmbientLight      a resource: colour × brightness (cd/m²) on every surface
//   EnvironmentMapLight  on a camera (or a light probe): diffuse (irradiance) and specular
//                     cubes, intensity (cd/m²) and a rotation of the cubes
//   Skybox            on a camera: a cube drawn where nothing else is
//   DistanceFog       on a camera: fog over the distance from the eye
// Every frame the lights visible on a camera's layers are gathered on the CPU into one
// list (no clustering; GlobalClusterSettings only records whether GPU clustering is asked).

#include <array>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>
#include <tuple>
#include <variant>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "app_framework/asset/handle.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/pbr/shadows.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/render_layers.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/transform/visibility.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::pbr {

struct DirectionalLight {
  using Required = std::tuple<transform::Transform, transform::Visibility, CascadeShadowConfig>;
  render::LinearRgba color{1, 1, 1, 1};
  float illuminance = 10000.0f;
  bool shadows_enabled = false;
  float shadow_depth_bias = 0.02f;
  float shadow_normal_bias = 1.8f;
};

struct PointLight {
  using Required = std::tuple<transform::Transform, transform::Visibility>;
  render::LinearRgba color{1, 1, 1, 1};
  float intensity = 1000000.0f;
  float range = 20.0f;
  float radius = 0.0f;
  bool shadows_enabled = false;
  float shadow_depth_bias = 0.08f;
  float shadow_normal_bias = 0.6f;
  float shadow_map_near_z = 0.1f;
};

struct SpotLight {
  using Required = std::tuple<transform::Transform, transform::Visibility>;
  render::LinearRgba color{1, 1, 1, 1};
  float intensity = 1000000.0f;
  float range = 20.0f;
  float radius = 0.0f;
  float inner_angle = 0.0f;
  float outer_angle = std::numbers::pi_v<float> / 4;
  bool shadows_enabled = false;
  float shadow_depth_bias = 0.02f;
  float shadow_normal_bias = 1.8f;
  float shadow_map_near_z = 0.1f;
};

struct AmbientLight {
  render::LinearRgba color{1, 1, 1, 1};
  float brightness = 80.0f;
  bool affects_lightmapped_meshes = true;
};

struct EnvironmentMapLight {
  asset::Handle<image::Image> diffuse_map;
  asset::Handle<image::Image> specular_map;
  float intensity = 1.0f;
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  bool affects_lightmapped_mesh_diffuse = true;
};

/// A light probe: with an EnvironmentMapLight it lights the views whose eye lies inside
/// the unit cube its transform places (when the camera has no map of its own).
struct LightProbe {};

struct Skybox {
  asset::Handle<image::Image> image;
  float brightness = 1000.0f;
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
};

struct FogLinear {
  float start = 0.0f, end = 100.0f;
};
struct FogExponential {
  float density = 0.1f;
};
struct FogExponentialSquared {
  float density = 0.1f;
};
using FogFalloff = std::variant<FogLinear, FogExponential, FogExponentialSquared>;

/// Fog factor f over eye distance d: linear saturate((d − start) / (end − start)),
/// exponential 1 − e^(−d·density), exponential squared 1 − e^(−(d·density)²); the colour
/// becomes mix(colour, fog, f · fog.a).
struct DistanceFog {
  render::LinearRgba color{1, 1, 1, 1};
  /// Mixed into the fog towards the first directional light, weighted by its alpha and
  /// max(0, cos θ)^exponent.
  render::LinearRgba directional_light_color{0, 0, 0, 0};
  float directional_light_exponent = 8.0f;
  FogFalloff falloff = FogLinear{};
};
/// The fog factor of `fog` at eye distance `distance` (the shader's formula).
float fog_factor(const FogFalloff& falloff, float distance);

/// Whether clustering may run on the GPU (a resource). Lights are always gathered on the CPU.
struct GlobalClusterSettings {
  bool gpu_clustering = true;
};
/// A camera's light clustering grid (recorded; lights are not clustered).
struct ClusterConfig {
  std::array<std::uint32_t, 3> dimensions{16, 9, 24};
};

// The lights uniform block (std140), as mesh_view_bindings.glsl declares it.
inline constexpr std::uint32_t max_directional_lights = 4;
inline constexpr std::uint32_t max_point_lights = 64;
struct GpuDirectionalLight {
  std::array<float, 4> color;               ///< colour × illuminance
  std::array<float, 4> direction_to_light;
};
struct GpuPointLight {
  std::array<float, 4> color_inverse_square_range;  ///< colour × intensity / 4π, 1 / range²
  std::array<float, 4> position_radius;
  std::array<float, 4> spot_direction;
  std::array<float, 4> spot_scale_offset;
};
struct GpuLights {
  std::array<GpuDirectionalLight, max_directional_lights> directional{};
  std::array<GpuPointLight, max_point_lights> point{};
  std::array<std::uint32_t, 4> counts{};
  std::array<float, 4> ambient_color{};
};

/// A light in the render world, placed in the world.
struct ExtractedLight {
  std::variant<DirectionalLight, PointLight, SpotLight> light;
  Eigen::Affine3f world_from_light = Eigen::Affine3f::Identity();
  render::RenderLayers layers;
  /// A directional light's cascades (its CascadeShadowConfig).
  std::optional<CascadeShadowConfig> cascade_config = std::nullopt;
};

/// The lights on `layers` in the block's form: directional ones first come first served
/// up to 4, point and spot lights up to 64 (later ones are left out). A point light's
/// cone is the whole sphere: scale 0, offset 1; a spot's
///   scale = 1 / max(cos inner − cos outer, 1e-4), offset = −cos outer · scale.
GpuLights pack_lights(std::span<const ExtractedLight> lights, const render::RenderLayers& layers,
                      const AmbientLight& ambient);

}  // namespace app_framework::pbr

TARVEN_TYPE_NAME(app_framework::pbr::DirectionalLight, "app_framework::pbr::DirectionalLight");
TARVEN_TYPE_NAME(app_framework::pbr::PointLight, "app_framework::pbr::PointLight");
TARVEN_TYPE_NAME(app_framework::pbr::SpotLight, "app_framework::pbr::SpotLight");
TARVEN_TYPE_NAME(app_framework::pbr::AmbientLight, "app_framework::pbr::AmbientLight");
TARVEN_TYPE_NAME(app_framework::pbr::EnvironmentMapLight, "app_framework::pbr::EnvironmentMapLight");
TARVEN_TYPE_NAME(app_framework::pbr::Skybox, "app_framework::pbr::Skybox");
TARVEN_TYPE_NAME(app_framework::pbr::DistanceFog, "app_framework::pbr::DistanceFog");
TARVEN_TYPE_NAME(app_framework::pbr::GlobalClusterSettings, "app_framework::pbr::GlobalClusterSettings");
