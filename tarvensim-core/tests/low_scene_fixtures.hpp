#pragma once

// Hand-built low-level scenes for tests: a pendulum, a double pendulum, a free
// body and a branched tree, through the builder API, and a model holding one.

#include <cstdint>
#include <optional>
#include <utility>

#include <Eigen/Core>

#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene_builder/low_phy_scene_builder.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace low_scene_fixtures {

using tarvensim_core::model::joint::LowJointKind;
using tarvensim_core::model::scene_builder::LinkDesc;
using tarvensim_core::model::scene_builder::LowPhySceneBuilder;
using velkora_math::spatial::spatial_inertia::RigidBodyInertia;
using velkora_math::spatial::transform::PluckerTransform;

/// A point mass m at c in the link frame: J = −m [c]×², h = m c.
inline RigidBodyInertia point_mass(float m, const Eigen::Vector3f& c) {
  RigidBodyInertia inertia;
  inertia.mass = m;
  inertia.first_moment = m * c;
  const Eigen::Matrix3f cx = (Eigen::Matrix3f() << 0, -c.z(), c.y(), c.z(), 0, -c.x(), -c.y(), c.x(), 0).finished();
  inertia.inertia = velkora_math::SymmetricMat3::from_matrix(-m * cx * cx);
  return inertia;
}

/// A joint frame that only translates by `offset`.
inline PluckerTransform offset_frame(const Eigen::Vector3f& offset) {
  PluckerTransform frame;
  frame.translation = offset;
  return frame;
}

inline LinkDesc joint_link(LowJointKind kind, std::uint64_t parent, std::optional<RigidBodyInertia> inertia,
                           const Eigen::Vector3f& axis = Eigen::Vector3f::UnitZ()) {
  LinkDesc desc;
  desc.kind = kind;
  desc.parent = parent;
  desc.axis = axis;
  desc.inertia = std::move(inertia);
  return desc;
}

/// World + one hinge about z carrying mass m at (l, 0, 0).
inline LowPhySceneBuilder pendulum(float m = 2.0f, float l = 0.5f) {
  LowPhySceneBuilder builder{tarvensim_core::model::options::Options{}};
  builder.add_link(joint_link(LowJointKind::Hinge, 0, point_mass(m, {l, 0, 0})));
  builder.compute_articulations();
  builder.compute_dof_to_link();
  return builder;
}

/// World + hinge (mass 2) + hinge (mass 3) hanging from it, one metre apart.
inline LowPhySceneBuilder double_pendulum() {
  LowPhySceneBuilder builder{tarvensim_core::model::options::Options{}};
  builder.add_link(joint_link(LowJointKind::Hinge, 0, point_mass(2.0f, {1, 0, 0})));
  LinkDesc second = joint_link(LowJointKind::Hinge, 1, point_mass(3.0f, {1, 0, 0}));
  second.joint_frame = offset_frame({1, 0, 0});
  builder.add_link(second);
  builder.compute_articulations();
  builder.compute_dof_to_link();
  return builder;
}

/// World + a virtual link on a translation joint + the body (mass 1) on a spherical joint.
inline LowPhySceneBuilder free_body() {
  LowPhySceneBuilder builder{tarvensim_core::model::options::Options{}};
  builder.add_link(joint_link(LowJointKind::Translation, 0, std::nullopt));
  builder.add_link(joint_link(LowJointKind::Spherical, 1, point_mass(1.0f, {0, 0, 0})));
  builder.compute_articulations();
  builder.compute_dof_to_link();
  return builder;
}

/// Two articulations: hinge 1 carrying a slide 2 and a spherical 3 that carries
/// hinge 4; then hinge 5 alone, hanging from the world.
///   dofs: 1 → 0, 2 → 1, 3 → 2..4, 4 → 5, 5 → 6;  positions 1 + 1 + 4 + 1 + 1 = 8.
inline LowPhySceneBuilder branched_tree() {
  LowPhySceneBuilder builder{tarvensim_core::model::options::Options{}};
  builder.add_link(joint_link(LowJointKind::Hinge, 0, point_mass(1.0f, {1, 0, 0})));
  builder.add_link(joint_link(LowJointKind::Slide, 1, point_mass(1.0f, {0, 1, 0}), Eigen::Vector3f::UnitX()));
  builder.add_link(joint_link(LowJointKind::Spherical, 1, point_mass(1.0f, {0, 0, 1})));
  builder.add_link(joint_link(LowJointKind::Hinge, 3, point_mass(1.0f, {1, 0, 0})));
  builder.add_link(joint_link(LowJointKind::Hinge, 0, point_mass(1.0f, {1, 0, 0})));
  builder.compute_articulations();
  builder.compute_dof_to_link();
  return builder;
}

/// A model holding the builder's results, as the link-tree compile step leaves them.
inline tarvensim_core::model::Model model_of(LowPhySceneBuilder builder) {
  tarvensim_core::model::Model model = tarvensim_core::model::Model::default_model();
  model.add_module(std::move(builder.scene));
  model.add_module(std::move(builder.link_inertias));
  model.add_module(std::move(builder.joint_armatures));
  model.add_module(std::move(builder.joint_friction_losses));
  model.add_module(std::move(builder.phys_materials));
  return model;
}

}  // namespace low_scene_fixtures
