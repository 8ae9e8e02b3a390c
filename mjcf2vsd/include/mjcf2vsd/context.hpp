#pragma once

// The contexts every compile step of an MJCF model receives, and the compile options
// derived from the folded <compiler> sections.

#include <common_compiler/include_checker.hpp>
#include <common_compiler/load.hpp>
#include <mjcf_parser/elements/compiler.hpp>
#include <velkora_scene_descriptor/physics/range.hpp>
#include <velkora_scene_descriptor/world.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace mjcf2vsd::compile::replicate {
struct ReplicateRecorder;
}

namespace mjcf2vsd::context {

using mjcf_parser::model::Angle;
using mjcf_parser::model::EulerSeq;

/// What <compiler> decides for the whole compile; a small value copied freely.
struct CompileOptions {
  Angle angle = Angle::degree;
  bool auto_limits = true;
  bool fitaabb = false;
  bool compress = false;
  EulerSeq euler_seq = EulerSeq::xyz;

  /// Unset attributes take the defaults above; the directory strings are dropped (they
  /// served asset-path resolution earlier).
  static CompileOptions new_(mjcf_parser::model::Compiler compiler);

  bool operator==(const CompileOptions&) const = default;
};

/// The model-level context: borrowed, owns nothing, outlives the compile.
struct WorldContext {
  const CompileOptions& options;
  const common_compiler::AsyncLoad2Buf& loader;
  common_compiler::CycleIncludeChecker& include_checker;
  const std::optional<std::filesystem::path>& source_path;
};

/// Name of an asset <model> -> the World compiled from its file.
using AttachModels = std::map<std::string, velkora_scene_descriptor::World>;

/// Context of the body-tree compile and of <body>, <frame>, <replicate>, <attach>.
struct TreeContext {
  AttachModels attach_models;
  const CompileOptions& options;
  compile::replicate::ReplicateRecorder& replicate_recorder;
};

/// Joint and tendon tables the actuator step looks names up in.
struct ActuatorContext {
  std::map<std::string, velkora_scene_descriptor::physics::Range> joint_ranges;
  std::set<std::string> free_joint_names;
  std::set<std::string> ball_joint_names;
  std::map<std::string, velkora_scene_descriptor::physics::Range> tendon_ranges;
  const CompileOptions& options;
};

}  // namespace mjcf2vsd::context
