#pragma once

// The rows of the class table (class_facts.hpp) that differ from the default row.

#include <pybind11/pybind11.h>

#include "velkora_scene_descriptor/physics/range.hpp"
#include "velkora_scene_descriptor/serde/compiled_forms.hpp"
#include "vsd/class_facts.hpp"
#include "vsd/actuator_rows.hpp"
#include "vsd/asset_rows.hpp"
#include "vsd/camera_rows.hpp"
#include "vsd/constraint_rows.hpp"
#include "vsd/light_rows.hpp"
#include "vsd/material_rows.hpp"
#include "vsd/option_rows.hpp"
#include "vsd/physics_rows.hpp"
#include "vsd/sensor_rows.hpp"
#include "vsd/tree_rows.hpp"
#include "vsd/visual_rows.hpp"
#include "vsd/world_rows.hpp"

namespace tarvensim_python::vsd {

namespace descriptor = velkora_scene_descriptor;

/// A wrapper that compares by value.
template <>
struct ClassFacts<descriptor::physics::ForceOverride> : ComparedRow {
  static constexpr const char* doc =
      "Contact force override model for constraint solving.\n\nVariants:\n   hard(bounciness: float, erp: float)\n"
      "   force_spring(StiffnessDamping)\n   acceleration_spring(StiffnessDamping)\n"
      "   impedance(spring: Optional[StiffnessDamping], impedance: Optional[Impedance])";
};

/// Built from keyword arguments, one per field.
template <>
struct ClassFacts<descriptor::physics::Range> : ClassFacts<void> {
  static constexpr const char* doc = "A numeric range defined by inclusive lower and upper bounds.";
  static constexpr bool keyword_constructor = true;
  /// The bounds must be ordered (a NaN bound is not).
  static constexpr auto construction_check = [](const descriptor::physics::Range& range) {
    if (auto checked = descriptor::physics::Range::checked(range.lower, range.upper); !checked) {
      throw pybind11::value_error(checked.error());
    }
  };
  static constexpr std::array<FieldDoc, 2> field_docs{{
      {"lower", "float: (Read/Write) Inclusive lower bound."},
      {"upper", "float: (Read/Write) Inclusive upper bound."},
  }};
};

template <>
struct ClassFacts<descriptor::others::ShapeFit> : ClassFacts<void> {
  static constexpr const char* doc =
      "When a primitive shape references a mesh, a geometric primitive of that type is fitted to the\nmesh.\n\n"
      "* Aabb: The axis-aligned bounding box of the mesh is computed, and the primitive shape is fitted\n"
      "  to the AABB.\n* InertiaBox: The inertia box of the mesh is computed, and the primitive shape is fitted to "
      "the\n  inertia box.";
};
template <>
struct ClassFacts<descriptor::coacd::CoACDApxMode> : ClassFacts<void> {
  static constexpr const char* doc = "Convex approximation mode used by `CoACD` when building output hulls.";
  static constexpr std::array<binding_kit::MemberDoc, 2> member_docs{{
      {"Ch", "Build convex hull approximations."},
      {"Box", "Build box approximations."},
  }};
};
template <>
struct ClassFacts<descriptor::coacd::CoACDPreprocessMode> : ClassFacts<void> {
  static constexpr const char* doc = "Preprocess mode used by `CoACD` before convex decomposition.";
  static constexpr std::array<binding_kit::MemberDoc, 3> member_docs{{
      {"Auto", "Let `CoACD` choose whether preprocessing is needed."},
      {"On", "Force `CoACD` preprocessing on."},
      {"Off", "Disable `CoACD` preprocessing."},
  }};
};
template <>
struct ClassFacts<descriptor::tendon::SpringLengthType> : ClassFacts<void> {
  static constexpr const char* doc =
      "The spring length type of the tendon.\n\nVariants:\n   automatic\n   fixed(float)\n   range(Range)";
};
template <>
struct ClassFacts<descriptor::coacd::CoACDConfig> : ClassFacts<void> {
  static constexpr const char* doc = "`CoACD` convex decomposition parameters stored in VSD simulation options.";
  static constexpr std::array<FieldDoc, 17> field_docs{{
      {"threshold",
       "float: (Read/Write) Error threshold used by `CoACD` to decide whether a part should keep splitting."},
      {"max_convex_hull", "int: (Read/Write) Maximum number of hulls requested from the `CoACD` backend."},
      {"preprocess_mode",
       "CoACDPreprocessMode: (Read/Write) Whether `CoACD` should preprocess/remesh the input mesh before "
       "decomposition."},
      {"prep_resolution", "int: (Read/Write) Resolution used by the preprocess stage when remeshing is enabled."},
      {"sample_resolution", "int: (Read/Write) Number of samples used when evaluating concavity."},
      {"mcts_nodes", "int: (Read/Write) Number of MCTS nodes explored per split step."},
      {"mcts_iteration", "int: (Read/Write) Number of MCTS iterations used to search cutting planes."},
      {"mcts_max_depth", "int: (Read/Write) Maximum recursion depth for the MCTS search tree."},
      {"pca", "bool: (Read/Write) Whether to apply PCA normalization before decomposition."},
      {"merge", "bool: (Read/Write) Whether to merge output hulls after decomposition."},
      {"decimate", "bool: (Read/Write) Whether to decimate the mesh before decomposition."},
      {"max_ch_vertex", "int: (Read/Write) Maximum vertex count allowed for backend-generated convex hulls."},
      {"extrude", "bool: (Read/Write) Whether to extrude thin structures before decomposition."},
      {"extrude_margin", "float: (Read/Write) Margin used by the extrusion pass."},
      {"apx_mode", "CoACDApxMode: (Read/Write) Convex approximation mode used inside `CoACD`."},
      {"seed", "int: (Read/Write) Random seed used by `CoACD`."},
      {"real_metric",
       "bool: (Read/Write) Whether to interpret the threshold in scene units instead of normalized units."},
  }};
};

}  // namespace tarvensim_python::vsd
