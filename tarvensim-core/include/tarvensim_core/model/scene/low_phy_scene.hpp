#pragma once

#include <cstdint>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/articulation/articulation_set.hpp"
#include "tarvensim_core/model/collider/collider.hpp"
#include "tarvensim_core/model/constraint/dof_constraint_set.hpp"
#include "tarvensim_core/model/constraint/dof_spring.hpp"
#include "tarvensim_core/model/joint/dof_axis_set.hpp"
#include "tarvensim_core/model/joint/joint_set.hpp"
#include "tarvensim_core/model/link/link.hpp"
#include "tarvensim_core/model/mocap/mocap.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_core::model::scene {

/// The rigid multibody tree of a compiled model in joint coordinates. Built once
/// by `LowPhySceneBuilder`, then read, never written, by every stage of every
/// world.
///
/// Coordinate layout: a world's position vector (`num_dof_pos`) and velocity
/// vector (`num_dof_vel`) hold one block per joint in joint order (= link order),
/// at the joint's `dof_pos_start` and `dof_vel_start`. Every articulation occupies
/// contiguous ranges of links, joints and degrees of freedom.
class LowPhyScene final : public anyset::Storable<LowPhyScene, plugin::Module> {
public:
  /// Copy of `Options::shape_axis` taken when the scene was built.
  std::uint64_t shape_axis = 2;
  /// Link 0 is the world link.
  std::vector<link::Link> links;
  std::vector<mocap::Mocap> mocaps;
  std::vector<collider::Collider> colliders;
  joint::JointSet joints;
  /// Absolute viscous damping of each joint (force per unit velocity).
  std::vector<float> joint_force_dampings;
  articulation::ArticulationSet articulations;
  constraint::DofConstraintSet dof_constraints;
  joint::DofAxisSet dof_axes;
  /// Damping per unit of effective mass of each degree of freedom.
  std::vector<float> dof_acc_dampings;
  std::vector<constraint::DofSpring> dof_springs;
  /// The link each degree of freedom moves.
  std::vector<std::uint64_t> dof_to_link;
  std::uint64_t num_dof_pos = 0;
  std::uint64_t num_dof_vel = 0;
};

}  // namespace tarvensim_core::model::scene

TARVEN_TYPE_NAME(tarvensim_core::model::scene::LowPhyScene, "tarvensim_core::model::scene::LowPhyScene");
