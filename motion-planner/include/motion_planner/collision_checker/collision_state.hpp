#pragma once

// The scratch of one planning call's collision checks: the snapshot's transforms,
// the working transforms every check rewrites, and the reusable buffers of the broad
// and narrow phases. Valid only for the context it was reset for.

#include <cstdint>
#include <utility>
#include <vector>

#include "motion_planner/context.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_workspace.hpp"
#include "tarvensim_collision/query/narrow_phase_query.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/utils/ordered_pair.hpp"

namespace motion_planner::collision_checker {

/// The sizes a state was built for and the snapshot it holds.
struct ShapeSignature {
  std::uint64_t num_dof_pos = 0;
  std::uint64_t num_links = 0;
  std::uint64_t num_mocaps = 0;
  std::uint64_t num_colliders = 0;
  std::uint64_t snapshot_uid = 0;

  static ShapeSignature of(const context::PlanContext& context);
  friend bool operator==(const ShapeSignature&, const ShapeSignature&) = default;
};

struct CollisionState {
  explicit CollisionState(const context::PlanContext& context) { reset(context); }

  /// Sizes every buffer for the context's scene, empties the scratch, and computes
  /// the snapshot's transforms by forward kinematics (mocap bodies at their
  /// snapshot poses) into both transform buffers.
  void reset(const context::PlanContext& context);

  /// Links, then mocap bodies; rewritten by every check.
  tarvensim_core::data::kinematics::GlobalTransforms working;
  /// The snapshot's transforms; never changed after `reset`.
  tarvensim_core::data::kinematics::GlobalTransforms base;
  /// The world's full position vector.
  std::vector<float> positions;
  tarvensim_core::data::kinematics::LinkKinematics link_kinematics;
  tarvensim_broadphase::impls::stage::BroadPhaseWorkspace workspace;
  std::vector<tarvensim_core::utils::OrderedPair> candidates;
  /// The candidates left after the ignored pairs, as the narrow phase takes them.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> narrow_pairs;
  /// The configuration a motion check is at.
  std::vector<float> motion_scratch;
  tarvensim_collision::query::NarrowPhaseQuery narrow_phase;
  ShapeSignature signature;
};

}  // namespace motion_planner::collision_checker
