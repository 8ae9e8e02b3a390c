#pragma once

// Spring–damper records shared by joints, tendons, equality constraints and contacts.

#include <variant>

#include "velkora_scene_descriptor/force/impedance.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::force {

/// Spring–damper by coefficients: F = −k·x − d·v (x the displacement, v the velocity).
struct StiffnessDamping {
  float k = 2500.0f;
  float d = 100.0f;

  bool operator==(const StiffnessDamping&) const = default;
};

constexpr auto serde_declaration(std::type_identity<StiffnessDamping>) {
  using namespace serde;
  return record<StiffnessDamping>("StiffnessDamping", field("k", &StiffnessDamping::k),
                                  field("d", &StiffnessDamping::d));
}

/// Spring–damper by natural frequency w and damping ratio z: it stands for k = w² and
/// d = 2·w·z and always acts in acceleration mode.
struct FrequencyDampingRatio {
  float w = 50.0f;
  float z = 1.0f;

  bool operator==(const FrequencyDampingRatio&) const = default;
};

constexpr auto serde_declaration(std::type_identity<FrequencyDampingRatio>) {
  using namespace serde;
  return record<FrequencyDampingRatio>("FrequencyDampingRatio", field("w", &FrequencyDampingRatio::w),
                                       field("z", &FrequencyDampingRatio::z));
}

/// Damping with a constant impedance factor, the soft part of a friction-loss
/// constraint; a zero damping makes the friction loss a hard constraint.
struct ImpedanceDamping {
  float damping = 100.0f;
  float impedance = 0.0f;

  bool operator==(const ImpedanceDamping&) const = default;
};

constexpr auto serde_declaration(std::type_identity<ImpedanceDamping>) {
  using namespace serde;
  return record<ImpedanceDamping>("ImpedanceDamping", field("damping", &ImpedanceDamping::damping),
                                  field("impedance", &ImpedanceDamping::impedance));
}

/// A spring–damper combined with an impedance profile.
struct ImpedanceSpring {
  StiffnessDamping spring;
  Impedance impedance;

  bool operator==(const ImpedanceSpring&) const = default;
};

constexpr auto serde_declaration(std::type_identity<ImpedanceSpring>) {
  using namespace serde;
  return record<ImpedanceSpring>("ImpedanceSpring", field("spring", &ImpedanceSpring::spring),
                                 field("impedance", &ImpedanceSpring::impedance));
}

/// The `StiffnessDamping` variant of `SpringDampCoeff`.
struct CoeffStiffnessDamping {
  StiffnessDamping value;
  bool operator==(const CoeffStiffnessDamping&) const = default;
};

/// The `FrequencyDampingRatio` variant of `SpringDampCoeff`.
struct CoeffFrequencyDampingRatio {
  FrequencyDampingRatio value;
  bool operator==(const CoeffFrequencyDampingRatio&) const = default;
};

/// The coefficients of a spring–damper in either representation.
struct SpringDampCoeff : std::variant<CoeffStiffnessDamping, CoeffFrequencyDampingRatio> {
  using variant::variant;
  SpringDampCoeff() : variant(CoeffFrequencyDampingRatio{}) {}
};

constexpr auto serde_declaration(std::type_identity<SpringDampCoeff>) {
  using namespace serde;
  return variant_enum<SpringDampCoeff>(
      "SpringDampCoeff", newtype_variant("StiffnessDamping", &CoeffStiffnessDamping::value),
      newtype_variant("FrequencyDampingRatio", &CoeffFrequencyDampingRatio::value));
}

/// A spring–damper pulling towards the equilibrium position `target_pos`.
struct SpringDamper {
  SpringDampCoeff coeff;
  float target_pos = 0.0f;
};

constexpr auto serde_declaration(std::type_identity<SpringDamper>) {
  using namespace serde;
  return record<SpringDamper>("SpringDamper", field("coeff", &SpringDamper::coeff),
                              field("target_pos", &SpringDamper::target_pos));
}

}  // namespace velkora_scene_descriptor::force
