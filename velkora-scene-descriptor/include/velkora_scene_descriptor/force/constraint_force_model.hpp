#pragma once

// The force law of a constraint: a hard constraint, a spring acting as a force or as
// an acceleration, or an impedance spring.

#include <variant>

#include "velkora_scene_descriptor/force/spring.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::force {

/// A hard constraint with a bounciness and an error-reduction factor.
struct Hard {
  float bounciness = 0.0f;
  float erp = 0.0f;
  bool operator==(const Hard&) const = default;
};

/// A spring–damper acting as a force.
struct ForceSpring {
  StiffnessDamping value;
  bool operator==(const ForceSpring&) const = default;
};

/// A spring–damper acting as an acceleration.
struct AccelerationSpring {
  StiffnessDamping value;
  bool operator==(const AccelerationSpring&) const = default;
};

/// A soft constraint: a spring–damper with an impedance profile.
struct ImpedanceModel {
  ImpedanceSpring value;
  bool operator==(const ImpedanceModel&) const = default;
};

/// The variant order is the priority of `combine`: the smaller index wins.
struct ConstraintForceModel : std::variant<Hard, ForceSpring, AccelerationSpring, ImpedanceModel> {
  using variant::variant;

  /// Blends this model (the first) with `other` (the second) at weight x of the second.
  /// Same variant: every float becomes s + (o − s)·x, evaluated as a subtraction, a
  /// multiplication and an addition in 32-bit floats. Different variants: a copy of the
  /// model with the smaller variant index; x is not used. x is not checked.
  ConstraintForceModel combine(const ConstraintForceModel& other, float x) const;

  bool operator==(const ConstraintForceModel&) const = default;
};

constexpr auto serde_declaration(std::type_identity<ConstraintForceModel>) {
  using namespace serde;
  return variant_enum<ConstraintForceModel>(
      "ConstraintForceModel",
      struct_variant<Hard>("Hard", field("bounciness", &Hard::bounciness), field("erp", &Hard::erp)),
      newtype_variant("ForceSpring", &ForceSpring::value),
      newtype_variant("AccelerationSpring", &AccelerationSpring::value),
      newtype_variant("Impedance", &ImpedanceModel::value));
}

}  // namespace velkora_scene_descriptor::force
