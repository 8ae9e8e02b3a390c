#pragma once

// The body tree: <worldbody> sections, <body> elements and their child elements into
// the World's hierarchy of bodies and links; joints and the joint option tables.

#include <mjcf_parser/elements/body.hpp>
#include <mjcf_parser/elements/joint.hpp>
#include <velkora_scene_descriptor/force/constraint_force_model.hpp>
#include <velkora_scene_descriptor/multibody/body.hpp>
#include <velkora_scene_descriptor/multibody/joint.hpp>
#include <velkora_scene_descriptor/multibody/link.hpp>
#include <velkora_scene_descriptor/world.hpp>

#include "mjcf2vsd/common.hpp"
#include "mjcf2vsd/context.hpp"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace mjcf2vsd::compile::multibody {

namespace vsd = velkora_scene_descriptor;
using common::Result;

/// One MJCF <joint> (never of type free) into a scene-descriptor joint.
Result<vsd::multibody::joint::Joint> compile(mjcf_parser::model::Joint joint, const context::CompileOptions& options);

/// The limit force model from `hardlimit`, `solreflimit` and `solimplimit`.
Result<vsd::force::ConstraintForceModel> compile_joint_limit_force(const mjcf_parser::model::Joint& joint);

/// Tables the actuator step looks joints up in.
struct JointOptions {
  std::map<std::string, vsd::physics::Range> joint_ranges;
  std::set<std::string> free_joint_names;
  std::set<std::string> ball_joint_names;
};

/// Over the root bodies of a compiled hierarchy.
JointOptions get_joint_options(const std::vector<vsd::multibody::body::Body>& bodies);

/// Pre-order walk of one link tree filling the joint ranges and ball-joint names.
void get_link_tree_joint_options(const vsd::multibody::link::Link& root,
                                 std::map<std::string, vsd::physics::Range>& ranges, std::set<std::string>& balls);

}  // namespace mjcf2vsd::compile::multibody
