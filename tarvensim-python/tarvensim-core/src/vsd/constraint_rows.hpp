#pragma once

// The rows of the equality-constraint classes: class, attribute and `value` docstrings.

#include <array>

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"
#include "vsd/class_facts.hpp"

namespace tarvensim_python::vsd {

namespace descriptor = velkora_scene_descriptor;

template <>
struct ClassFacts<descriptor::constraint::EqualityConstraintSet> : ClassFacts<void> {
  static constexpr std::array<FieldDoc, 3> field_docs{{
      {"connects", "list[EqualityConnect]: (Read/Write) Connect constraints collection."},
      {"welds", "list[EqualityWeld]: (Read/Write) Weld constraints collection."},
      {"joints", "list[EqualityJoint]: (Read/Write) Joint coupling constraints collection."},
  }};
};
template <>
struct ClassFacts<descriptor::constraint::EqualityWeld> : ClassFacts<void> {
  static constexpr std::array<FieldDoc, 4> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional unique constraint name."},
      {"active", "bool: (Read/Write) Whether this equality constraint is enabled."},
      {"spring", "ImpedanceSpring: (Read/Write) Soft-constraint spring/impedance parameters."},
      {"weld_type", "WeldConstraintType: (Read/Write) Constraint mode and referenced objects for weld constraint."},
  }};
};
template <>
struct ClassFacts<descriptor::constraint::EqualityJoint> : ClassFacts<void> {
  static constexpr std::array<FieldDoc, 6> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional unique constraint name."},
      {"active", "bool: (Read/Write) Whether this equality constraint is enabled."},
      {"spring", "ImpedanceSpring: (Read/Write) Soft-constraint spring/impedance parameters."},
      {"joint_a", "str: (Read/Write) Primary joint constrained by this polynomial relationship."},
      {"joint_b", "Optional[str]: (Read/Write) Secondary joint constrained against `joint_a`."},
      {"polycoeff", "list[float]: (Read/Write) Polynomial coefficients for mapping `joint_a` position to `joint_b`."},
  }};
};
template <>
struct ClassFacts<descriptor::constraint::EqualityConnect> : ClassFacts<void> {
  static constexpr std::array<FieldDoc, 4> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional unique constraint name."},
      {"active", "bool: (Read/Write) Whether this equality constraint is enabled."},
      {"spring", "ImpedanceSpring: (Read/Write) Soft-constraint spring/impedance parameters."},
      {"connect_type",
       "ConnectConstraintType: (Read/Write) Constraint mode and referenced objects for connect constraint."},
  }};
};

template <>
struct ClassFacts<descriptor::constraint::WeldConstraintType> : ClassFacts<void> {
  static constexpr const char* doc =
      "\nVariants:\n   link_anchor(link_a: str, link_b: Optional[str], anchor: numpy.ndarray, relative_pose: "
      "Optional[list[float]], torque_scale: float)\n   site_pair(site_a: str, site_b: str, torque_scale: float)";
  static constexpr const char* value_doc =
      "dict: Associated data of the active variant.\n\nReturns dict for named-field variants.";
};
template <>
struct ClassFacts<descriptor::constraint::ConnectConstraintType> : ClassFacts<void> {
  static constexpr const char* doc =
      "The equality constraint between two links. Currently only support multibody.\n\nVariants:\n"
      "   link_anchor(link_a: str, link_b: Optional[str], anchor: numpy.ndarray)\n   site_pair(site_a: str, "
      "site_b: str)";
  static constexpr const char* value_doc =
      "dict: Associated data of the active variant.\n\nReturns dict for named-field variants.";
};

}  // namespace tarvensim_python::vsd
