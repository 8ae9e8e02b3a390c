/*
 * Builds small worlds in code and compiles them, so that a test can set joint state, step and
 * compare with a formula. Bodies and tendons are made separately and meet only through joint
 * names: `world_of` gathers both, `compile` turns the world into a model, and `Sim` holds the
 * result with mutable access to its state and options. Initial positions, velocities and option
 * changes are written through `Sim` after construction and before the first step they should
 * affect.
 */
#pragma once

// Compiled worlds with joint tendons, stepped in tests: bodies on slide or hinge
// joints whose tendon terms are checked against closed-form motion.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_hl_testing/compiled_world.hpp"

#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/pipeline/step_graph.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "tarvensim_hl/vsd2model/compile_world.hpp"
#include "tarvensim_tendon/builder/tendon_model_builder.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace tendon_world {

namespace vsd = velkora_scene_descriptor;
using vsd::tendon::JointTendon;

/// A body of 1 kg (a box of half extent 0.05 at density 1000) on one joint.
inline vsd::multibody::body::Body jointed_body(const std::string& joint_name, vsd::multibody::joint::JointType type,
                                               Eigen::Vector3f axis, Eigen::Vector3f position = {0, 0, 0}) {
  vsd::multibody::geom::Geometry box;
  box.shape = vsd::multibody::geom::ShapeType::Box;
  // Half extents: the edges are 0.1, so the volume is 0.001 and the mass 0.001 · 1000 = 1, which
  // lets expected values leave the mass out.
  box.size = {0.05f, 0.05f, 0.05f};
  box.physics_material.density = 1000.0f;
  vsd::multibody::joint::Joint joint;
  joint.name = joint_name;
  joint.type_ = type;
  joint.axis = axis;
  vsd::multibody::link::Link link;
  // Derived from the joint name, so distinct joint names also keep the link names distinct.
  link.name = joint_name + "_link";
  link.local_translation = position;
  link.joints = {joint};
  link.geoms = {box};
  vsd::multibody::body::Body body;
  body.link = std::move(link);
  return body;
}

inline vsd::multibody::body::Body slider(const std::string& name, Eigen::Vector3f axis = Eigen::Vector3f::UnitX(),
                                         Eigen::Vector3f position = {0, 0, 0}) {
  return jointed_body(name, vsd::multibody::joint::JointType::Slide, axis, position);
}

/// A tendon over (joint, weight) nodes, without spring, limit or friction.
inline JointTendon tendon(std::vector<std::pair<std::string, float>> nodes, std::optional<std::string> name = {}) {
  JointTendon t;
  t.name = std::move(name);
  // `nodes` is this function's own copy, so its strings can be moved out. Weights keep their sign:
  // {"p", 1}, {"q", -1} gives the length p − q.
  for (auto& [joint, weight] : nodes) t.joints.push_back({std::move(joint), weight});
  return t;
}

// At the default timestep 1000 steps cover one simulated second.
inline vsd::World world_of(std::vector<vsd::multibody::body::Body> bodies, std::vector<JointTendon> tendons,
                           float timestep = 0.001f) {
  vsd::World world;
  world.hierarchy.bodies = std::move(bodies);
  world.tendon_set.joint_tendons = std::move(tendons);
  world.simulate_option.timestep = timestep;
  return world;
}

// The tendon builder is registered here explicitly; a compile error is returned to the caller, not
// raised.
inline std::expected<tarvensim_core::model::Model, tarvensim_hl::vsd2model::CompileError> compile(
    const vsd::World& world) {
  tarvensim_hl::vsd2model::PluginSet steps;
  steps.add_plugin(tarvensim_tendon::builder::TendonModelBuilder{});
  return tarvensim_hl::vsd2model::compile_world(world, std::move(steps));
}

/// A compiled world and one instance of it.
struct Sim : tarvensim_hl_testing::CompiledWorld {
  explicit Sim(const vsd::World& world) : CompiledWorld(compile(world)) {}

  tarvensim_core::data::kinematics::DofKinematics& dof() {
    return tarvensim_core::query::query<tarvensim_core::data::kinematics::DofKinematics&>(state);
  }
  // Refers to the model's own store, so a write changes the compiled model without compiling
  // again.
  tarvensim_core::model::options::Options& options() {
    return tarvensim_core::query::query<tarvensim_core::model::options::Options&>(model.store_mut());
  }
  float timestep() { return options().timestep; }

};

}  // namespace tendon_world
