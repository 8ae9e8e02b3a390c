#pragma once

// Compiled worlds with conveyors: a static platform whose top surface is a
// belt, a free box riding on it and a hinge elsewhere whose velocity drives
// the belt.

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_hl_testing/compiled_world.hpp"

#include "tarvensim_broadphase/impls/builder/broadphase_model_builder.hpp"
#include "tarvensim_collision/builder/contact_model_builder.hpp"
#include "tarvensim_conveyor/conveyor_model_builder.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/step_graph.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "tarvensim_hl/vsd2model/compile_world.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace conveyor_world {

namespace vsd = velkora_scene_descriptor;
using vsd::multibody::geom::Geometry;
using vsd::multibody::geom::ShapeType;

inline Geometry box(std::array<float, 3> half, Eigen::Vector3f position = {0, 0, 0}) {
  Geometry g;
  g.shape = ShapeType::Box;
  g.size = half;
  g.position = position;
  g.physics_material.friction = {1.0f, 0.0f, 0.0f};
  return g;
}

/// A link named `name` without joints: merged into the world.
inline vsd::multibody::body::Body platform(const std::string& name, std::vector<Geometry> geoms,
                                           Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity(),
                                           Eigen::Vector3f position = {0, 0, 0}) {
  vsd::multibody::body::Body body;
  body.link.name = name;
  body.link.local_rotation = rotation;
  body.link.local_translation = position;
  body.link.geoms = std::move(geoms);
  return body;
}

/// A free box of half extent 0.1 named "box" with its centre at `position`.
inline vsd::multibody::body::Body free_box(Eigen::Vector3f position) {
  vsd::multibody::body::Body body =
      platform("box", {box({0.1f, 0.1f, 0.1f})}, Eigen::Quaternionf::Identity(), position);
  body.free = vsd::multibody::joint::FreeJoint{};
  return body;
}

/// A small body on a joint `joint` of the given type, far from everything else.
inline vsd::multibody::body::Body driver(
    const std::string& joint, vsd::multibody::joint::JointType type = vsd::multibody::joint::JointType::Revolute) {
  vsd::multibody::joint::Joint j;
  j.name = joint;
  j.type_ = type;
  j.axis = Eigen::Vector3f::UnitZ();
  vsd::multibody::body::Body body =
      platform(joint + "_link", {box({0.05f, 0.05f, 0.05f})}, Eigen::Quaternionf::Identity(), {5.0f, 5.0f, 1.0f});
  body.link.joints = {j};
  return body;
}

/// The "tarvensim.conveyor" plug-in entry with the given instances.
inline void add_conveyors(vsd::World& world, std::vector<vsd::extension::PluginInstance> instances) {
  world.extension.plugins["tarvensim.conveyor"] = vsd::extension::Plugin{"tarvensim.conveyor", std::move(instances)};
}

inline vsd::extension::PluginInstance conveyor(std::map<std::string, std::string> config, std::string name = "belt") {
  return {std::move(name), std::move(config)};
}

inline tarvensim_hl::vsd2model::PluginSet conveyor_steps() {
  tarvensim_hl::vsd2model::PluginSet steps;
  steps.add_plugin(tarvensim_broadphase::impls::builder::BroadphaseModelBuilder{});
  steps.add_plugin(tarvensim_collision::builder::ContactModelBuilder{});
  steps.add_plugin(tarvensim_conveyor::ConveyorModelBuilder{});
  return steps;
}

inline std::expected<tarvensim_core::model::Model, tarvensim_hl::vsd2model::CompileError> compile(
    const vsd::World& world) {
  return tarvensim_hl::vsd2model::compile_world(world, conveyor_steps());
}

/// A compiled world and one instance of it.
struct Sim : tarvensim_hl_testing::CompiledWorld {
  explicit Sim(const vsd::World& world) : CompiledWorld(compile(world)) {}

  /// The degree of freedom of a named one-degree-of-freedom joint.
  std::uint64_t dof_of(const std::string& joint) const { return low_joint(joint).dof_vel_start; }
  /// Its coordinate in the position vector.
  std::uint64_t pos_of(const std::string& joint) const { return low_joint(joint).dof_pos_start; }
  const tarvensim_core::model::joint::LowJoint& low_joint(const std::string& joint) const {
    const auto& [apparent, scene] =
        tarvensim_core::query::query<const tarvensim_hl::model::apparent::ApparentModel&,
                                     const tarvensim_core::model::scene::LowPhyScene&>(model.store());
    return scene.joints[*apparent.joints[apparent.joint_names.at(joint)].low_joint];
  }
  tarvensim_core::data::kinematics::DofKinematics& dof() {
    return tarvensim_core::query::query<tarvensim_core::data::kinematics::DofKinematics&>(state);
  }
  /// The velocity of a link's origin (world).
  Eigen::Vector3f velocity(const std::string& link) const {
    const auto v = tarvensim_hl::model::SceneTreeViewer(model).get_link_by_name(link).get_vel(state);
    return {v[3], v[4], v[5]};
  }

};

}  // namespace conveyor_world
