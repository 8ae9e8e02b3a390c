#pragma once

// The emitter descriptions a light carries, one per kind of light. Every field has a
// default, so a document may leave any of them out. Nothing is validated: angles,
// ranges and axes are kept as given.

#include <Eigen/Core>

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::visuals {

/// A sun-like light.
struct DirectionalLightDesc {
  /// Lux (lumens per square metre) on lit surfaces.
  float illuminance = 100000.0f;

  bool operator==(const DirectionalLightDesc&) const = default;
};

constexpr auto serde_declaration(std::type_identity<DirectionalLightDesc>) {
  using namespace serde;
  return record_with_default<DirectionalLightDesc>("DirectionalLightDesc",
                                                   field("illuminance", &DirectionalLightDesc::illuminance));
}

struct SpotLightDesc {
  /// Luminous power in lumens.
  float intensity = 8000.0f;
  /// Cone angles in degrees.
  float outer_angle = 45.0f;
  float inner_angle = 45.0f;
  /// Metres the light reaches.
  float range = 20.0f;
  /// Distance to the near plane of the shadow map; nearer objects cast no shadow.
  float shadow_map_near_z = 0.1f;

  bool operator==(const SpotLightDesc&) const = default;
};

constexpr auto serde_declaration(std::type_identity<SpotLightDesc>) {
  using namespace serde;
  using D = SpotLightDesc;
  return record_with_default<D>("SpotLightDesc", field("intensity", &D::intensity),
                                field("outer_angle", &D::outer_angle), field("inner_angle", &D::inner_angle),
                                field("range", &D::range), field("shadow_map_near_z", &D::shadow_map_near_z));
}

/// An omnidirectional light.
struct PointLightDesc {
  float intensity = 4000.0f;
  /// Radius of the emitting sphere (size of highlights and soft-shadow penumbrae).
  float radius = 0.0f;
  /// Cut-off distance of the light's effect.
  float range = 20.0f;
  float shadow_map_near_z = 0.1f;

  bool operator==(const PointLightDesc&) const = default;
};

constexpr auto serde_declaration(std::type_identity<PointLightDesc>) {
  using namespace serde;
  using D = PointLightDesc;
  return record_with_default<D>("PointLightDesc", field("intensity", &D::intensity), field("radius", &D::radius),
                                field("range", &D::range), field("shadow_map_near_z", &D::shadow_map_near_z));
}

/// A rectangular area light spanned by `width` along `width_axis` and `height` along
/// `height_axis` (meant as unit vectors, neither checked nor normalised).
struct RectLightDesc {
  /// Intensity after exposure.
  float intensity = 1000.0f;
  /// Normalise the power by the surface area.
  bool normalize = false;
  float width = 1.0f;
  float height = 1.0f;
  Eigen::Vector3f width_axis = Eigen::Vector3f::UnitX();
  Eigen::Vector3f height_axis = Eigen::Vector3f::UnitY();
  /// Fallback range for renderers without rectangular area lights.
  float range = 20.0f;
  float shadow_map_near_z = 0.1f;

  bool operator==(const RectLightDesc&) const = default;
};

constexpr auto serde_declaration(std::type_identity<RectLightDesc>) {
  using namespace serde;
  using D = RectLightDesc;
  return record_with_default<D>("RectLightDesc", field("intensity", &D::intensity), field("normalize", &D::normalize),
                                field("width", &D::width), field("height", &D::height),
                                field("width_axis", &D::width_axis), field("height_axis", &D::height_axis),
                                field("range", &D::range), field("shadow_map_near_z", &D::shadow_map_near_z));
}

}  // namespace velkora_scene_descriptor::visuals
