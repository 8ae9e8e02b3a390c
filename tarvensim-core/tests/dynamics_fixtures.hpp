#pragma once

// Worlds for the dynamics tests: a model of a hand-built scene with options and
// the joint springs registered, one world of it and the thread's pipeline data,
// stepped through the kinematics and dynamics stages in a compiled graph.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "low_scene_fixtures.hpp"
#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_core/data/dynamics/dynamics_data.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/low_data_builder.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/graph/compute_graph.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/pipeline/clear/clear_accumulated_force.hpp"
#include "tarvensim_core/pipeline/context.hpp"
#include "tarvensim_core/pipeline/explicit_force/build_explicit_force.hpp"
#include "tarvensim_core/pipeline/explicit_force/build_joint_spring_forces.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin_set.hpp"
#include "tarvensim_core/pipeline/forward/compute_dof_world_axes.hpp"
#include "tarvensim_core/pipeline/forward/forward_kinematic.hpp"
#include "tarvensim_core/pipeline/inertia_force/compute_inertia_matrix_bias_force.hpp"
#include "tarvensim_core/query/query.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"

namespace dynamics_fixtures {

using tarvensim_core::model::Model;
using tarvensim_core::model::options::Options;
using tarvensim_core::model::scene_builder::LowPhySceneBuilder;
using tarvensim_core::pipeline::StepContext;
using velkora_math::spatial::spatial_inertia::RigidBodyInertia;

/// A body of mass m centred at c (link frame) with principal moments `moments`
/// about c along the link axes: J = diag(moments) − m [c]×², h = m c.
inline RigidBodyInertia body(float m, const Eigen::Vector3f& c, const Eigen::Vector3f& moments) {
  RigidBodyInertia inertia = low_scene_fixtures::point_mass(m, c);
  inertia.inertia += velkora_math::SymmetricMat3{moments.x(), 0.0f, 0.0f, moments.y(), 0.0f, moments.z()};
  return inertia;
}

/// A joint frame at `offset` in the parent's frame, turned by `angle` about `axis`.
inline velkora_math::spatial::transform::PluckerTransform turned_frame(const Eigen::Vector3f& offset, float angle,
                                                                       const Eigen::Vector3f& axis) {
  velkora_math::spatial::transform::PluckerTransform frame;
  frame.rotation = Eigen::AngleAxisf(angle, axis.normalized()).toRotationMatrix().transpose();
  frame.translation = offset;
  return frame;
}

/// Two articulations with offset and turned joint frames and bodies off their
/// link origins: hinge 1 (y) carrying a slide 2 and a spherical 3 that carries
/// hinge 4 (x); then hinge 5 (z) alone, hanging from the world.
///   dofs: 1 → 0, 2 → 1, 3 → 2..4, 4 → 5, 5 → 6;  positions 1 + 1 + 4 + 1 + 1 = 8.
inline LowPhySceneBuilder offset_tree() {
  using low_scene_fixtures::joint_link;
  using tarvensim_core::model::joint::LowJointKind;
  LowPhySceneBuilder builder{Options{}};
  auto hinge1 = joint_link(LowJointKind::Hinge, 0, body(1.5f, {0.1f, 0, -0.4f}, {0.02f, 0.03f, 0.04f}),
                           Eigen::Vector3f::UnitY());
  hinge1.joint_frame = turned_frame({0, 0, 0.2f}, 0.0f, Eigen::Vector3f::UnitZ());
  auto slide2 = joint_link(LowJointKind::Slide, 1, body(0.7f, {0, 0.1f, 0}, {0.01f, 0.01f, 0.02f}),
                           Eigen::Vector3f(0, 0.6f, 0.8f));
  slide2.joint_frame = turned_frame({0.3f, 0, -0.5f}, 0.5f, Eigen::Vector3f::UnitZ());
  auto spherical3 = joint_link(LowJointKind::Spherical, 1, body(1.2f, {0, 0, -0.3f}, {0.05f, 0.06f, 0.03f}));
  spherical3.joint_frame = turned_frame({0, 0.2f, -0.8f}, 0.3f, Eigen::Vector3f::UnitX());
  auto hinge4 = joint_link(LowJointKind::Hinge, 3, body(0.9f, {0.25f, 0, 0}, {0.01f, 0.02f, 0.02f}),
                           Eigen::Vector3f::UnitX());
  hinge4.joint_frame = turned_frame({0.5f, 0, -0.6f}, -0.4f, Eigen::Vector3f(1, 1, 0));
  auto hinge5 = joint_link(LowJointKind::Hinge, 0, body(2.0f, {0.5f, 0, 0}, {0.1f, 0.2f, 0.3f}));
  hinge5.joint_frame = turned_frame({2, 0, 0}, 0.0f, Eigen::Vector3f::UnitZ());
  for (const auto& link : {hinge1, slide2, spherical3, hinge4, hinge5}) builder.add_link(link);
  builder.compute_articulations();
  builder.compute_dof_to_link();
  return builder;
}

/// A state of `offset_tree` with every joint away from zero and moving.
inline std::vector<float> offset_tree_positions(float angle = 0.8f) {
  const Eigen::Quaternionf q(Eigen::AngleAxisf(angle, Eigen::Vector3f(1, 2, 2).normalized()));
  return {0.4f, 0.3f, q.x(), q.y(), q.z(), q.w(), -0.6f, 1.1f};
}
inline std::vector<float> offset_tree_velocities() { return {0.5f, -0.7f, 0.2f, 0.9f, -0.4f, 1.3f, -0.8f}; }

/// The builder's scene as a model with `options` and the joint springs as the only explicit-force plug-in.
inline Model dynamics_model(LowPhySceneBuilder builder, Options options = {}) {
  Model model = low_scene_fixtures::model_of(std::move(builder));
  model.add_module(std::move(options));
  tarvensim_core::pipeline::explicit_force::ExplicitForcePluginSet plugins;
  plugins.register_plugin(std::make_unique<tarvensim_core::pipeline::explicit_force::BuildJointSpringForces>());
  // In place of the default set: the joint springs alone.
  model.store_mut().remove<tarvensim_core::pipeline::explicit_force::ExplicitForcePluginSet>();
  model.add_module(std::move(plugins));
  return model;
}

/// ForwardKinematic → ComputeDofWorldAxes, ComputeInertiaMatrixBiasForce →
/// BuildExplicitForce → ClearAccumulatedForce.
inline tarvensim_core::graph::ComputeGraph<StepContext> dynamics_graph() {
  using namespace tarvensim_core::pipeline;
  using tarvensim_core::graph::stage_type;
  tarvensim_core::graph::ComputeGraph<StepContext> graph;
  graph.add(forward::ForwardKinematic{}, {});
  graph.add(forward::ComputeDofWorldAxes{}, {stage_type<forward::ForwardKinematic>()});
  graph.add(inertia_force::ComputeInertiaMatrixBiasForce{}, {stage_type<forward::ForwardKinematic>()});
  graph.add(explicit_force::BuildExplicitForce{},
            {stage_type<inertia_force::ComputeInertiaMatrixBiasForce>(), stage_type<forward::ComputeDofWorldAxes>()});
  graph.add(clear::ClearAccumulatedForce{}, {stage_type<explicit_force::BuildExplicitForce>()});
  graph.compile();
  return graph;
}

/// One world of a model, with the thread's pipeline data.
struct Sim {
  explicit Sim(Model m)
      : model(std::move(m)),
        world(tarvensim_core::data::LowDataBuilder::build(model)),
        pipeline_data(tarvensim_core::data::PipelineData::take(tarven_utils::mem::MEM_POOL(), model)) {}

  StepContext ctx() { return {model, world, *pipeline_data}; }

  /// Runs the dynamics graph once.
  void step() { graph.run(ctx()); }

  tarvensim_core::data::kinematics::DofKinematics& dof() {
    return tarvensim_core::query::query<tarvensim_core::data::kinematics::DofKinematics&>(world);
  }
  tarvensim_core::data::dynamics::DynamicsData& dynamics() {
    return tarvensim_core::query::query<tarvensim_core::data::dynamics::DynamicsData&>(world);
  }

  /// A record of the world.
  template <class T>
  const T& get() const {
    return world.get<T>();
  }

  Model model;
  tarvensim_core::data::InstanceState world;
  tarven_utils::mem::object::Guard<tarvensim_core::data::PipelineData> pipeline_data;
  tarvensim_core::graph::ComputeGraph<StepContext> graph = dynamics_graph();
};

/// Puts a world of the offset tree at its fixture positions and velocities and steps it
/// once through the dynamics graph (kinematics, inertia and bias forces of that state).
inline void step_offset_tree_in_motion(Sim& sim) {
  sim.dof().dof_pos = offset_tree_positions();
  sim.dof().dof_vel = offset_tree_velocities();
  sim.step();
}

/// Expects every entry of `actual` within `tolerance` of `expected`.
template <class A, class B>
void expect_near(const A& actual, const B& expected, float tolerance) {
  ASSERT_EQ(actual.rows(), expected.rows());
  ASSERT_EQ(actual.cols(), expected.cols());
  for (Eigen::Index r = 0; r < actual.rows(); ++r) {
    for (Eigen::Index c = 0; c < actual.cols(); ++c) {
      EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << "entry (" << r << ", " << c << ")";
    }
  }
}

}  // namespace dynamics_fixtures
