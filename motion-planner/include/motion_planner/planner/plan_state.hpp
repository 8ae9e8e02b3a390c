#pragma once

// The working state of one planning request: the collision scratch, the two search
// trees, the generator and the search's scratch configurations. Every search clears
// the trees and re-seeds the generator, so searches of one request do not influence
// each other.

#include <array>
#include <cstdint>
#include <expected>
#include <vector>

#include "motion_planner/collision_checker/collision_checker_error.hpp"
#include "motion_planner/collision_checker/collision_state.hpp"
#include "motion_planner/context.hpp"
#include "motion_planner/planner/tree.hpp"
#include "motion_planner/state_space/joint_space.hpp"
#include "motion_planner/state_space/planning_rng.hpp"
#include "tarvensim_ik/stop_check.hpp"

namespace motion_planner::planner {

struct PlanState {
  explicit PlanState(const context::PlanContext& context);

  /// "collision state belongs to a different model shape" unless the state was made
  /// for the context's chain and shape and `space` has the chain's coordinate count.
  std::expected<void, collision_checker::CollisionCheckerError> check_owner(const context::PlanContext& context,
                                                                           const state_space::JointSpace& space) const;

  std::array<std::uint64_t, 2> chain_fingerprint;
  state_space::PlanningRng rng;
  collision_checker::CollisionState collision;
  Tree tree_a;
  Tree tree_b;
  std::vector<float> sample;
  std::vector<float> extension;
  std::vector<float> connection_step;
  /// Asked between the iterations of the search, the IK seeds and the simplifier:
  /// true ends the plan early, each stage returning what it has (no path from the
  /// search, the path shortened so far from the simplifier).
  tarvensim_ik::StopCheck stop;
};

}  // namespace motion_planner::planner
