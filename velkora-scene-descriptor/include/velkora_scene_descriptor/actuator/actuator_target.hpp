#pragma once

// The object an actuator drives, by kind and name.

#include <string>
#include <variant>

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::actuator {

/// A six-degree-of-freedom target such as a free joint, by name.
struct FloatingBase {
  std::string value;
  bool operator==(const FloatingBase&) const = default;
};
/// A joint, by name.
struct JointTarget {
  std::string value;
  bool operator==(const JointTarget&) const = default;
};
/// A tendon, by name.
struct TendonTarget {
  std::string value;
  bool operator==(const TendonTarget&) const = default;
};
/// A link, by name (the target of an adhesion actuator).
struct LinkTarget {
  std::string value;
  bool operator==(const LinkTarget&) const = default;
};

/// Default: `Joint` with an empty name.
struct ActuatorTarget : std::variant<FloatingBase, JointTarget, TendonTarget, LinkTarget> {
  using variant::variant;
  ActuatorTarget() : variant(JointTarget{}) {}

  /// The name of the driven object, whatever its kind.
  const std::string& target_name() const;
  std::string& target_name();

  bool operator==(const ActuatorTarget&) const = default;
};

constexpr auto serde_declaration(std::type_identity<ActuatorTarget>) {
  using namespace serde;
  return variant_enum<ActuatorTarget>("ActuatorTarget", newtype_variant("FloatingBase", &FloatingBase::value),
                                      newtype_variant("Joint", &JointTarget::value),
                                      newtype_variant("Tendon", &TendonTarget::value),
                                      newtype_variant("Link", &LinkTarget::value));
}

}  // namespace velkora_scene_descriptor::actuator
