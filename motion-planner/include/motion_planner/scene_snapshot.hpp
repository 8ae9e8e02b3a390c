#pragma once

// A frozen copy of what collision checking needs of one world: its positions and
// the poses of its mocap bodies. Planning never reads a live world.

#include <atomic>
#include <cstdint>
#include <vector>

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace motion_planner::scene_snapshot {

/// The next snapshot's uid; the first snapshot of the process gets 1.
extern std::atomic<std::uint64_t> NEXT_SNAPSHOT_UID;

struct PlanningSceneSnapshot {
  /// Every position coordinate of the world.
  std::vector<float> dof_positions;
  /// One per mocap body, in mocap order, in the layout of `GlobalTransforms`.
  std::vector<velkora_math::spatial::transform::PluckerTransform> mocap_poses;
  /// Unique per snapshot within the process.
  std::uint64_t uid = 0;

  /// Mocap poses from the world's `GlobalTransforms` (entry link count + i) when it
  /// has them, else the scene's stored poses; positions from its `DofKinematics`.
  /// A missing `LowPhyScene` or `DofKinematics` faults with "Data not found: {}".
  static PlanningSceneSnapshot from_data(const tarvensim_core::model::Model& model,
                                         const tarvensim_core::data::InstanceState& data);
};

}  // namespace motion_planner::scene_snapshot
