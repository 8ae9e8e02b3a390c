#pragma once

// The records a world's render settings nest: ambient and head light, screen-space
// global illumination, tone mapping, reflection probes and sensor visuals. Nothing is
// validated; colours are plain float arrays without range check.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::visuals {

/// Lights every surface uniformly.
struct AmbientLight {
  float brightness = 2000.0f;
  /// RGB.
  std::array<float, 3> color{1.0f, 1.0f, 1.0f};

  bool operator==(const AmbientLight&) const = default;
};

constexpr auto serde_declaration(std::type_identity<AmbientLight>) {
  using namespace serde;
  return record_with_default<AmbientLight>("AmbientLight", field("brightness", &AmbientLight::brightness),
                                           field("color", &AmbientLight::color));
}

/// The light every camera carries.
struct HeadLight {
  /// Lumens.
  float luminous_power = 1000.0f;
  /// RGB.
  std::array<float, 3> color{1.0f, 1.0f, 1.0f};

  bool operator==(const HeadLight&) const = default;
};

constexpr auto serde_declaration(std::type_identity<HeadLight>) {
  using namespace serde;
  return record_with_default<HeadLight>("HeadLight", field("luminous_power", &HeadLight::luminous_power),
                                        field("color", &HeadLight::color));
}

/// Screen-space global illumination. A document that gives it gives every setting.
struct SsgiSettings {
  bool active = false;
  std::uint32_t resolution_scale = 2;
  std::uint32_t ray_count = 2;
  std::uint32_t step_count = 8;
  float thickness = 0.25f;
  float intensity = 1.0f;
  std::uint32_t gi_denoise_offset = 3;
  std::uint32_t r_ray_count = 64;
  std::uint32_t r_denoise_offset = 3;

  bool operator==(const SsgiSettings&) const = default;
};

constexpr auto serde_declaration(std::type_identity<SsgiSettings>) {
  using namespace serde;
  using S = SsgiSettings;
  return record<S>("SsgiSettings", field("active", &S::active), field("resolution_scale", &S::resolution_scale),
                   field("ray_count", &S::ray_count), field("step_count", &S::step_count),
                   field("thickness", &S::thickness), field("intensity", &S::intensity),
                   field("gi_denoise_offset", &S::gi_denoise_offset), field("r_ray_count", &S::r_ray_count),
                   field("r_denoise_offset", &S::r_denoise_offset));
}

enum class ToneMappingMethod : std::uint8_t { None_ = 0, Aces = 1 };

constexpr auto serde_declaration(std::type_identity<ToneMappingMethod>) {
  return serde::unit_enum<ToneMappingMethod>("ToneMappingMethod", "None_", "Aces");
}

/// The conversion from high to low dynamic range. On its own it defaults to ACES; the
/// render settings default to none.
struct ToneMapping {
  ToneMappingMethod method = ToneMappingMethod::Aces;

  bool operator==(const ToneMapping&) const = default;
};

constexpr auto serde_declaration(std::type_identity<ToneMapping>) {
  using namespace serde;
  return record<ToneMapping>("ToneMapping", field("method", &ToneMapping::method));
}

/// A reflection probe capturing the environment within a box. Documents give the box;
/// the initialisers serve probes built in code.
struct Probe {
  /// The texture that serves as the probe's source.
  std::optional<std::string> texture;
  /// Centre and extents of the box.
  std::array<float, 3> position{0.0f, 0.0f, 0.0f};
  std::array<float, 3> scale{1.0f, 1.0f, 1.0f};

  bool operator==(const Probe&) const = default;
};

constexpr auto serde_declaration(std::type_identity<Probe>) {
  using namespace serde;
  return record<Probe>("Probe", field("texture", &Probe::texture), field("position", &Probe::position),
                       field("scale", &Probe::scale));
}

struct LidarPointCloudVisual {
  /// Screen-space point size in pixels.
  float point_size_px = 3.0f;
  /// The distance at the end of the colour scale when points are coloured by distance.
  float max_color_distance = 50.0f;

  bool operator==(const LidarPointCloudVisual&) const = default;
};

constexpr auto serde_declaration(std::type_identity<LidarPointCloudVisual>) {
  using namespace serde;
  using L = LidarPointCloudVisual;
  return record_with_default<L>("LidarPointCloudVisual", field("point_size_px", &L::point_size_px),
                                field("max_color_distance", &L::max_color_distance));
}

struct SensorVisual {
  LidarPointCloudVisual lidar_point_cloud;

  bool operator==(const SensorVisual&) const = default;
};

constexpr auto serde_declaration(std::type_identity<SensorVisual>) {
  using namespace serde;
  return record_with_default<SensorVisual>("SensorVisual",
                                           field("lidar_point_cloud", &SensorVisual::lidar_point_cloud));
}

}  // namespace velkora_scene_descriptor::visuals
