/*
 * Builds small scene descriptions in memory, compiles them through four model builders and steps
 * one instance, so that a test can set a control and read back what it did. The free functions
 * assemble a vsd::World from links, joints and actuators, and compile turns it into a Model. Sim
 * owns that Model together with the state made from it. Controls go in through set_ctrl, step runs
 * the step graph stored in the model, and data, dofs and scratch read what the steps left. A
 * control must be set before step to act in that step.
 */
#pragma once

// Scenes with actuators, compiled with the actuator model builder (and the contact
// pipeline), and a stepped instance of each.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <tarven_log_testing/log_capture.hpp>

#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_actuator/builder/actuator_model_builder.hpp"
#include "tarvensim_actuator/low/data/actuator_data.hpp"
#include "tarvensim_broadphase/impls/builder/broadphase_model_builder.hpp"
#include "tarvensim_collision/builder/contact_model_builder.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/pipeline/step_graph.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/initial_state.hpp"
#include "tarvensim_hl/pipeline/pipelines.hpp"
#include "tarvensim_hl/vsd2model/compile_world.hpp"
#include "tarvensim_tendon/builder/tendon_model_builder.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace actuator_world {

namespace vsd = velkora_scene_descriptor;
namespace act = velkora_scene_descriptor::actuator;
using tarvensim_core::model::Model;
using vsd::multibody::geom::Geometry;
using vsd::multibody::geom::ShapeType;
using vsd::multibody::joint::Joint;
using vsd::multibody::joint::JointType;
using vsd::multibody::link::Link;
using vsd::physics::Range;

using tarven_log_testing::LogCapture;

// The axis is stored as given, without normalising, so callers pass unit vectors.
inline Joint joint(JointType type, Eigen::Vector3f axis, std::string name) {
  Joint j;
  j.type_ = type;
  j.axis = axis;
  j.name = std::move(name);
  return j;
}

/// A link with a point-like mass `mass` and inertia `moment` about every axis through
/// its origin, moved by `joints`.
inline Link mass_link(std::string name, std::vector<Joint> joints, float mass = 1.0f, float moment = 0.5f,
                      Eigen::Vector3f translation = Eigen::Vector3f::Zero()) {
  Link l;
  l.name = std::move(name);
  l.local_translation = translation;
  l.joints = std::move(joints);
  l.inertial.mass = mass;
  l.inertial.pos = Eigen::Vector3f::Zero();
  l.inertial.diag_inertia = Eigen::Vector3f::Constant(moment);
  return l;
}

// The free joint added here has no name set; tests that target the floating base by name assign
// one afterwards.
inline vsd::multibody::body::Body body(Link root, bool free = false) {
  vsd::multibody::body::Body b;
  b.link = std::move(root);
  if (free) b.free = vsd::multibody::joint::FreeJoint{};
  return b;
}

/// One body: link "arm" on joint "j" of the given type and axis.
inline vsd::World single_joint(JointType type, Eigen::Vector3f axis, float timestep = 0.001f,
                               std::optional<std::array<float, 3>> gravity = std::array<float, 3>{0, 0, 0}) {
  // The joint name "j" is the one on_joint targets, so the two must stay equal. Gravity defaults
  // to zero, which leaves the actuator as the only thing that moves the joint.
  vsd::World world;
  world.hierarchy.bodies = {body(mass_link("arm", {joint(type, axis, "j")}))};
  world.simulate_option.timestep = timestep;
  world.simulate_option.gravity = gravity;
  return world;
}

inline act::Actuator actuator(act::ActuatorType type, act::ActuatorTarget target,
                              std::optional<std::string> name = std::nullopt) {
  act::Actuator a;
  a.name = std::move(name);
  a.actuator_type = std::move(type);
  a.target = std::move(target);
  return a;
}

// Only gear[0] is written, which is the entry a one-axis joint needs; the other five keep their
// defaults.
inline act::Actuator on_joint(act::ActuatorType type, std::optional<Range> forcerange = std::nullopt,
                              std::optional<Range> ctrlrange = std::nullopt, float gear = 1.0f) {
  act::Actuator a = actuator(std::move(type), act::JointTarget{"j"});
  a.forcerange = forcerange;
  a.ctrlrange = ctrlrange;
  a.gear[0] = gear;
  return a;
}

inline act::Position position(float kp, float damping, act::DampingType kind = act::DampingType::Kv,
                              float timeconst = 0.0f) {
  return act::Position{act::PositionParam{kp, damping, kind, timeconst}};
}

inline act::General general(act::DynType dyntype, float tau, bool actearly = false,
                            std::optional<Range> actrange = std::nullopt) {
  // Writing dynprm[0] relies on a default GeneralParam having at least one entry. For the filter
  // types this value is the time constant.
  act::GeneralParam p;
  p.dyntype = dyntype;
  p.dynprm[0] = tau;
  p.actearly = actearly;
  p.actrange = actrange;
  return act::General{p};
}

inline tarvensim_hl::vsd2model::PluginSet actuator_steps() {
  tarvensim_hl::vsd2model::PluginSet steps;
  steps.add_plugin(tarvensim_broadphase::impls::builder::BroadphaseModelBuilder{});
  steps.add_plugin(tarvensim_collision::builder::ContactModelBuilder{});
  steps.add_plugin(tarvensim_tendon::builder::TendonModelBuilder{});
  steps.add_plugin(tarvensim_actuator::builder::ActuatorModelBuilder{});
  return steps;
}

inline std::expected<Model, tarvensim_hl::vsd2model::CompileError> compile(const vsd::World& world) {
  return tarvensim_hl::vsd2model::compile_world(world, actuator_steps());
}

/// The compile error text of a world that must not compile.
inline std::string compile_error(const vsd::World& world) {
  // On an unexpected success there is no error to read, and calling error() on an expected that
  // holds a value is undefined, so the failure is recorded and an empty string returned.
  auto model = compile(world);
  if (model) {
    ADD_FAILURE() << "the world compiled";
    return {};
  }
  return model.error().message();
}

/// A compiled world and one instance of it.
struct Sim {
  explicit Sim(const vsd::World& world) : model(compiled(world)), state(tarvensim_hl::model::make_data(model)) {}

  static Model compiled(const vsd::World& world) {
    auto model = compile(world);
    if (!model) {
      // ADD_FAILURE does not stop the test, so a model must still be returned for the constructor
      // to finish.
      ADD_FAILURE() << model.error().message();
      return Model::default_model();
    }
    return std::move(*model);
  }

  void step(int count = 1) {
    const auto& graph = model.store().get<tarvensim_hl::pipeline::Pipelines>().step_graph;
    for (int i = 0; i < count; ++i) tarvensim_core::pipeline::step_world(graph, model, state);
  }

  /// Reads the scratch record T the last step left behind.
  template <class T, class F>
  auto scratch(F&& read) {
    // This depends on the pool handing back the record the last step released, so call it straight
    // after step. The handle is local and the return type decays to a value: read should return a
    // copy, not a pointer or span into the record.
    auto pipeline_data = tarvensim_core::data::PipelineData::take(tarven_utils::mem::MEM_POOL(), model);
    return std::forward<F>(read)(pipeline_data->data.template get<T>());
  }

  tarvensim_actuator::low::data::ActuatorData& data() {
    return *state.try_get_mut<tarvensim_actuator::low::data::ActuatorData>();
  }
  // The index counts kept actuators, not described ones: with five described and two kept, only 0
  // and 1 exist, and at() throws beyond them.
  void set_ctrl(std::uint64_t i, float value) { data().ctrls.at(i) = value; }

  tarvensim_core::data::kinematics::DofKinematics& dofs() {
    return *state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>();
  }
  float q(std::uint64_t k = 0) { return dofs().dof_pos.at(k); }
  float v(std::uint64_t k = 0) { return dofs().dof_vel.at(k); }

  // Members are initialised in declaration order and make_data reads model, so model must stay
  // declared before state.
  Model model;
  tarvensim_core::data::InstanceState state;
};

}  // namespace actuator_world
