#pragma once

// Compiled scenes and world states for the tests of the named views, chains,
// sites and the world bound.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "tarvensim_core/algorithm/forward_kinematics.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/data/low_data_builder.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "world_fixtures.hpp"

namespace k2_fixtures {

using namespace world_fixtures;
using tarvensim_core::data::InstanceState;
using tarvensim_core::model::Model;

/// A small sphere that gives a link mass.
inline Geometry ball(float radius = 0.05f) { return geom(ShapeType::Sphere, {radius, 0, 0}); }

inline Joint named(JointType type, Eigen::Vector3f axis, std::string name,
                   Eigen::Vector3f pos = Eigen::Vector3f::Zero()) {
  Joint j = joint(type, axis, std::move(name));
  j.pos = pos;
  return j;
}

/// Runs forward kinematics for the state's DOF positions and velocities and stores
/// the DOF world axes.
inline void forward(const Model& model, InstanceState& state) {
  using namespace tarvensim_core;
  const auto& scene = model.store().get<model::scene::LowPhyScene>();
  auto& link_kinematics = *state.try_get_mut<data::kinematics::LinkKinematics>();
  auto& transforms = *state.try_get_mut<data::kinematics::GlobalTransforms>();
  const auto& dof = state.get<data::kinematics::DofKinematics>();
  algorithm::forward_kinematics::forward_kinematics(scene, link_kinematics, transforms, dof);
  if (!state.contains<pipeline::forward::DofWorldAxes>()) state.insert(pipeline::forward::DofWorldAxes{});
  algorithm::forward_kinematics::compute_world_dof_axes(scene, transforms,
                                                        *state.try_get_mut<pipeline::forward::DofWorldAxes>());
}

/// A fresh state with the given DOF positions and velocities (missing values keep
/// the initial ones), after forward kinematics.
inline InstanceState state_at(const Model& model, std::span<const float> pos, std::span<const float> vel = {}) {
  InstanceState state = tarvensim_core::data::LowDataBuilder::build(model);
  auto& dof = *state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>();
  std::copy(pos.begin(), pos.end(), dof.dof_pos.begin());
  std::copy(vel.begin(), vel.end(), dof.dof_vel.begin());
  forward(model, state);
  return state;
}

inline InstanceState state_at(const Model& model, std::initializer_list<float> pos,
                              std::initializer_list<float> vel = {}) {
  return state_at(model, std::span<const float>(pos.begin(), pos.size()),
                  std::span<const float>(vel.begin(), vel.size()));
}

/// The first DOF-position and DOF-velocity index of the named joint.
inline std::pair<std::uint64_t, std::uint64_t> dof_of(const Model& model, const std::string& joint_name) {
  const auto& apparent = model.store().get<tarvensim_hl::model::apparent::ApparentModel>();
  const auto& scene = model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  const auto& low = scene.joints.joints.at(apparent.joints.at(apparent.joint_names.at(joint_name)).low_joint.value());
  return {low.dof_pos_start, low.dof_vel_start};
}

/// A fresh state with the named joints at the given positions and velocities (the
/// others at their initial values), after forward kinematics.
inline InstanceState state_with(const Model& model, std::vector<std::pair<std::string, float>> positions,
                                std::vector<std::pair<std::string, float>> velocities = {}) {
  InstanceState state = tarvensim_core::data::LowDataBuilder::build(model);
  auto& dof = *state.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>();
  for (const auto& [name, value] : positions) dof.dof_pos.at(dof_of(model, name).first) = value;
  for (const auto& [name, value] : velocities) dof.dof_vel.at(dof_of(model, name).second) = value;
  forward(model, state);
  return state;
}

/// Max-norm distance of two float ranges of equal length.
template <class A, class B>
float distance(const A& a, const B& b) {
  float d = 0.0f;
  auto ib = std::begin(b);
  for (auto ia = std::begin(a); ia != std::end(a); ++ia, ++ib) d = std::max(d, std::abs(*ia - *ib));
  return d;
}

}  // namespace k2_fixtures
