/*
 * Supplies the compile-time facts for the world record as static members of one `ClassFacts`
 * specialization, which code knowing the record type reads without creating an object. The field
 * names are split between two tables, one for documented attributes and one for data kept without
 * an attribute.
 */
#pragma once

// The row of the world class: its attribute docstrings and the plug-in block it keeps
// without an attribute.

#include <array>
#include <string_view>

#include "velkora_scene_descriptor/world.hpp"
#include "vsd/class_facts.hpp"

namespace tarvensim_python::vsd {

namespace descriptor = velkora_scene_descriptor;

// Both tables hide any member of the same name in `ClassFacts<void>`; the class docstring is not
// set here and so comes from that base.
template <>
struct ClassFacts<descriptor::World> : ClassFacts<void> {
  /// The plug-in block stays in the draft as it was read.
  static constexpr std::array<std::string_view, 1> hidden_fields{"extension"};
  // "extension" is deliberately absent, since it stands in `hidden_fields`. Exposing it would mean
  // moving the name here and changing both sizes, 15 to 16 and 1 to 0; a size left too large still
  // compiles and leaves an empty entry at the end.
  static constexpr std::array<FieldDoc, 15> field_docs{{
      {"name", "str: (Read/Write) Scene identifier."},
      {"assets", "AssetSpecs: (Read/Write) Reusable asset catalogs (meshes, materials, textures, etc.)."},
      {"hierarchy", "Hierarchy: (Read/Write) Articulated-body hierarchy definition."},
      {"actuators", "list[Actuator]: (Read/Write) Actuator definitions."},
      {"equality_constraint_set",
       "EqualityConstraintSet: (Read/Write) The equality constraints that should be satisfied by the articulated "
       "bodies."},
      {"collision_ignores", "CollisionIgnores: (Read/Write) Global collision ignore pairs."},
      {"simulate_option", "SimulateOption: (Read/Write) Physics simulation options."},
      {"visual", "Visual: (Read/Write) Renderer/visualization options."},
      {"free_camera", "FreeCamera: (Read/Write) Initial free-camera parameters for viewers."},
      {"sensors", "SensorSet: (Read/Write) Sensor definitions."},
      {"tendon_set",
       "TendonSet: (Read/Write) The tendons that constrain joints. Currently only work for multibody joints."},
      {"statistic", "SceneStatistic: (Read/Write) Scene statistics metadata."},
      {"keyframes", "list[Keyframe]: (Read/Write) Saved keyframe states."},
      {"compile_options", "CompileOptions: (Read/Write) Compile-time options used by model compilers."},
      {"source_path", "Optional[str]: (Read/Write) Optional source file path used for resolving relative assets."},
  }};
};

}  // namespace tarvensim_python::vsd
