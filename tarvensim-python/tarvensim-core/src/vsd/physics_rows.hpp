#pragma once

// The rows of the force-model classes: class and attribute docstrings.

#include <array>

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"
#include "vsd/class_facts.hpp"

namespace tarvensim_python::vsd {

namespace descriptor = velkora_scene_descriptor;

template <>
struct ClassFacts<descriptor::force::Impedance> : ClassFacts<void> {
  static constexpr const char* doc = "The impedance model same with mujoco.\n\n# Note\n\n- dmax < d0 is allowed.";
  static constexpr std::array<FieldDoc, 5> field_docs{{
      {"d0", "float: (Read/Write) Impedance value when distance is zero."},
      {"dmax", "float: (Read/Write) Impedance value at or beyond normalized distance 1."},
      {"width", "float: (Read/Write) Distance scale used for impedance interpolation."},
      {"middle", "float: (Read/Write) Piecewise transition split point in normalized distance (0, 1)."},
      {"power", "float: (Read/Write) Curve exponent controlling interpolation sharpness."},
  }};
};
template <>
struct ClassFacts<descriptor::force::StiffnessDamping> : ClassFacts<void> {
  static constexpr const char* doc =
      "Spring-damper parameters using stiffness and damping coefficients.\n\n"
      "The force is computed as: F = -k * x - d * v\nwhere x is displacement and v is velocity.";
  static constexpr std::array<FieldDoc, 2> field_docs{{
      {"k", "float: (Read/Write) The stiffness of the spring."},
      {"d", "float: (Read/Write) The damping coefficient of the damper."},
  }};
};
template <>
struct ClassFacts<descriptor::force::FrequencyDampingRatio> : ClassFacts<void> {
  static constexpr const char* doc =
      "Spring-damper parameters using natural frequency and damping ratio.\n\n"
      "This is converted to StiffnessDamping internally:\n- k = w²\n- d = 2 * w * z";
  static constexpr std::array<FieldDoc, 2> field_docs{{
      {"w", "float: (Read/Write) The natural frequency of the spring-damper system."},
      {"z",
       "float: (Read/Write) The damping ratio of the spring-damper system.\n\n"
       "- When it is less than 1, the system is underdamped.\n"
       "- When it is 1, the system is critically damped.\n"
       "- When it is greater than 1, the system is overdamped."},
  }};
};
template <>
struct ClassFacts<descriptor::force::ImpedanceDamping> : UnlistedRow<descriptor::force::ImpedanceDamping> {
  static constexpr const char* doc = "Damping model with a constant impedance factor for friction-loss constraints.";
  static constexpr std::array<FieldDoc, 2> field_docs{{
      {"damping", "float: (Read/Write) Damping coefficient used by friction-loss soft constraint."},
      {"impedance", "float: (Read/Write) Constant impedance factor."},
  }};
};
template <>
struct ClassFacts<descriptor::force::ImpedanceSpring> : ClassFacts<void> {
  static constexpr const char* doc = "Combination of spring-damper with impedance model.";
  static constexpr std::array<FieldDoc, 2> field_docs{{
      {"spring", "StiffnessDamping: (Read/Write) Spring-damper coefficients."},
      {"impedance", "Impedance: (Read/Write) Distance-dependent impedance profile."},
  }};
};
template <>
struct ClassFacts<descriptor::force::SpringDamper> : ClassFacts<void> {
  static constexpr const char* doc = "Define a spring-damper system.";
  static constexpr std::array<FieldDoc, 2> field_docs{{
      {"coeff", "SpringDampCoeff: (Read/Write) Spring-damper coefficients representation."},
      {"target_pos", "float: (Read/Write) Equilibrium position of the spring."},
  }};
};
template <>
struct ClassFacts<descriptor::force::SpringDampCoeff> : ComparedRow {
  static constexpr const char* doc =
      "\nVariants:\n"
      "   stiffness_damping(StiffnessDamping): Use stiffness and damping to describe the spring damper "
      "system.\n"
      "   frequency_damping_ratio(FrequencyDampingRatio): Use frequency and damping ratio to describe the "
      "spring damper system.";
  static constexpr std::array<FieldDoc, 2> method_docs{{
      {"stiffness_damping", "Use stiffness and damping to describe the spring damper system."},
      {"frequency_damping_ratio",
       "Use frequency and damping ratio to describe the spring damper system.\n\n# Note\n\n"
       "In this case, the spring always works in acceleration mode."},
  }};
  static constexpr const char* value_doc =
      "StiffnessDamping | FrequencyDampingRatio: Associated data of the active variant.";
};
template <>
struct ClassFacts<descriptor::force::ConstraintForceModel> : ComparedRow {
  static constexpr const char* doc =
      "# Note\n\n"
      "The variant with smaller order will have higher combine priority. e.g. ForceSpring combines with\n"
      "AccelerationSpring will always return ForceSpring.\n\nVariants:\n"
      "   hard(bounciness: float, erp: float)\n   force_spring(StiffnessDamping)\n"
      "   acceleration_spring(StiffnessDamping)\n   impedance(ImpedanceSpring)";
  static constexpr const char* value_doc =
      "dict | StiffnessDamping | ImpedanceSpring: Associated data of the active variant.\n\n"
      "Returns dict for named-field variants.";
};

}  // namespace tarvensim_python::vsd
