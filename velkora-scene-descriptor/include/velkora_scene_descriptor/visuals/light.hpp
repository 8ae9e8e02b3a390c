#pragma once

// Light sources: world-level in the hierarchy's list, per link in each link's list.

#include <Eigen/Core>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"
#include "velkora_scene_descriptor/visuals/light_desc.hpp"

namespace velkora_scene_descriptor::visuals {

/// A fixed transform relative to the parent body, in the parent frame.
struct TrackFixed {
  bool operator==(const TrackFixed&) const = default;
};
/// A fixed position relative to the parent body in the world frame, a fixed rotation in
/// the world.
struct TrackTrack {
  bool operator==(const TrackTrack&) const = default;
};
/// A fixed position relative to the parent body in the parent frame, turning towards
/// the named body.
struct TrackTargetBody {
  std::string value;
  bool operator==(const TrackTargetBody&) const = default;
};

/// How a light follows its parent body. Default: `Fixed`.
struct TrackMode : std::variant<TrackFixed, TrackTrack, TrackTargetBody> {
  using variant::variant;

  bool operator==(const TrackMode&) const = default;
};

constexpr auto serde_declaration(std::type_identity<TrackMode>) {
  using namespace serde;
  return variant_enum<TrackMode>("TrackMode", unit_variant<TrackFixed>("Fixed"), unit_variant<TrackTrack>("Track"),
                                 newtype_variant("TargetBody", &TrackTargetBody::value));
}

struct DirectionalLight {
  DirectionalLightDesc value;
  bool operator==(const DirectionalLight&) const = default;
};
struct SpotLight {
  SpotLightDesc value;
  bool operator==(const SpotLight&) const = default;
};
struct PointLight {
  PointLightDesc value;
  bool operator==(const PointLight&) const = default;
};
struct RectLight {
  RectLightDesc value;
  bool operator==(const RectLight&) const = default;
};

/// The kind of emitter with its parameters; every kind carries its description.
/// Equality compares field by field (a NaN field makes two values unequal). Default:
/// `Spot` with the spot defaults.
struct LightType : std::variant<DirectionalLight, SpotLight, PointLight, RectLight> {
  using variant::variant;
  LightType() : variant(SpotLight{}) {}

  bool operator==(const LightType&) const = default;
};

constexpr auto serde_declaration(std::type_identity<LightType>) {
  using namespace serde;
  return variant_enum<LightType>(
      "LightType", newtype_variant("Directional", &DirectionalLight::value), newtype_variant("Spot", &SpotLight::value),
      newtype_variant("Point", &PointLight::value), newtype_variant("Rect", &RectLight::value));
}

/// Every field has a default (a spot light at the origin pointing down), which fills
/// whatever a document leaves out.
struct Light {
  std::optional<std::string> name;
  LightType type_;
  /// In the frame of the link that holds the light; the world frame for a world-level one.
  Eigen::Vector3f position = Eigen::Vector3f::Zero();
  /// In the frame of `position`; all zeros stands for (0, 0, -1). Written out rather than
  /// negating UnitZ(), which would give the zero components a negative sign.
  Eigen::Vector3f direction{0.0f, 0.0f, -1.0f};
  bool cast_shadows = true;
  /// RGB, not range-checked.
  std::array<float, 3> color{1.0f, 1.0f, 1.0f};
  TrackMode mode;

  /// The name when present and the body of a `TargetBody` mode; the flag for asset names
  /// has no effect.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);

  bool operator==(const Light&) const = default;
};

constexpr auto serde_declaration(std::type_identity<Light>) {
  using namespace serde;
  return record_with_default<Light>("Light", field("name", &Light::name), field("type_", &Light::type_),
                                    field("position", &Light::position), field("direction", &Light::direction),
                                    field("cast_shadows", &Light::cast_shadows), field("color", &Light::color),
                                    field("mode", &Light::mode));
}

}  // namespace velkora_scene_descriptor::visuals
