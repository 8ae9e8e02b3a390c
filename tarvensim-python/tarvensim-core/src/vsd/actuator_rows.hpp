/*
 * Supplies the Python docstrings of the actuator classes as compile-time constants, one explicit
 * specialisation of `ClassFacts` per native type. Code that binds a type can look up
 * `ClassFacts<T>` and read its texts without any registration at run time. The two records of
 * parameters describe what the `general` and `position` variants of the actuator type carry, and
 * the tagged types add a text for their `value` attribute. A specialisation must be visible before
 * its type is first looked up, so include this header ahead of such use.
 */
#pragma once

// The rows of the actuator classes: class, attribute, constructor and `value`
// docstrings.

#include <array>

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"
#include "vsd/class_facts.hpp"

namespace tarvensim_python::vsd {

namespace descriptor = velkora_scene_descriptor;

template <>
struct ClassFacts<descriptor::actuator::Actuator> : ClassFacts<void> {
  // Pairs of attribute name and docstring. The count is part of the array type, so raise it with
  // each added pair: more initialisers than elements do not compile.
  static constexpr std::array<FieldDoc, 6> field_docs{{
      {"name", "Optional[str]: (Read/Write) Optional unique actuator name."},
      {"actuator_type", "ActuatorType: (Read/Write) Actuator behavior model used to generate output force."},
      {"target", "ActuatorTarget: (Read/Write) The target object driven by this actuator."},
      {"ctrlrange", "Optional[Range]: (Read/Write) Optional control input range clamp."},
      {"forcerange", "Optional[Range]: (Read/Write) Optional output force range clamp."},
      {"gear",
       "list[float]: (Read/Write) Transmission gear vector from actuator scalar to 6D generalized force."},
  }};
};
template <>
struct ClassFacts<descriptor::actuator::GeneralParam> : ClassFacts<void> {
  // `gain` and `bias` choose the functions, while `gainprm` and `biasprm` hold their numbers, just
  // as `dynprm` goes with `dyntype`.
  static constexpr std::array<FieldDoc, 8> field_docs{{
      {"dyntype", "DynType: (Read/Write) Dynamic model type for activation state update."},
      {"actearly", "bool: (Read/Write) Whether to apply activation one step early."},
      {"gain", "GainType: (Read/Write) Gain function type."},
      {"bias", "BiasType: (Read/Write) Bias function type."},
      {"dynprm", "numpy.ndarray: (Read/Write) Parameters for dynamic model."},
      {"gainprm", "numpy.ndarray: (Read/Write) Parameters for gain model."},
      {"biasprm", "numpy.ndarray: (Read/Write) Parameters for bias model."},
      {"actrange", "Optional[Range]: (Read/Write) Optional activation state clamp range."},
  }};
};
template <>
struct ClassFacts<descriptor::actuator::PositionParam> : ClassFacts<void> {
  static constexpr const char* doc = "The special parameters of position actuator.";
  static constexpr std::array<FieldDoc, 4> field_docs{{
      {"kp", "float: (Read/Write) Proportional gain used by position actuator."},
      {"damping_value", "float: (Read/Write)"},
      {"damping_type", "DampingType: (Read/Write)"},
      {"timeconst", "float: (Read/Write)"},
  }};
};
// Takes its defaults from `ComparedRow` rather than `ClassFacts<void>`, as does the actuator
// target below.
template <>
struct ClassFacts<descriptor::actuator::ActuatorType> : ComparedRow {
  static constexpr const char* doc =
      "This defines how to generate force by diff of control value and current\nvalue(actuator_length).\n\n"
      "Variants:\n   general(GeneralParam)\n   motor\n   position(PositionParam)\n   velocity(float)\n"
      "   adhesion(float)";
  // Lists each payload type once, though `velocity` and `adhesion` both carry a float. The value
  // alone therefore cannot tell those two apart, and None stands for `motor`.
  static constexpr const char* value_doc =
      "GeneralParam | None | PositionParam | float: Associated data of the active variant.\n\n"
      "Returns None for unit variants.";
};
template <>
struct ClassFacts<descriptor::actuator::ActuatorTarget> : ComparedRow {
  static constexpr const char* doc =
      "The target type this actuator is applied to.\n\nVariants:\n"
      "   floating_base(str): e.g. freejoint or some 6 DOF target\n   joint(str)\n   tendon(str)\n   link(str)";
  // Only the variant with an explanation has an entry here. Its wording also appears in the
  // variant list of `doc`, so change both together.
  static constexpr std::array<FieldDoc, 1> method_docs{{
      {"floating_base", "e.g. freejoint or some 6 DOF target"},
  }};
  static constexpr const char* value_doc = "str: Associated data of the active variant.";
};

}  // namespace tarvensim_python::vsd
