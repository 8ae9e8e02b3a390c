#pragma once

// What one planning call works against: the compiled model, the chain being planned
// for and the frozen world. Borrows all three.

#include <expected>
#include <vector>

#include "motion_planner/collision_checker/collision_checker_error.hpp"
#include "motion_planner/scene_snapshot.hpp"
#include "tarvensim_hl/model/chain/link_chain_ref.hpp"

namespace motion_planner::context {

class PlanContext {
public:
  /// "link chain belongs to a different model" when the model's `ModelUid` is not
  /// the chain's; "snapshot dof position length mismatch: expected {}, got {}" when
  /// the snapshot does not hold the scene's position count.
  static std::expected<PlanContext, collision_checker::CollisionCheckerError> create(
      tarvensim_hl::model::chain::LinkChainRef chain, const scene_snapshot::PlanningSceneSnapshot& snapshot);

  const tarvensim_core::model::Model& model() const { return chain_.viewer.model(); }
  const tarvensim_core::model::scene::LowPhyScene& scene() const { return chain_.viewer.scene(); }
  const tarvensim_hl::model::chain::LinkChainRef& chain() const { return chain_; }
  const scene_snapshot::PlanningSceneSnapshot& snapshot() const { return *snapshot_; }

  /// The chain's coordinates in the snapshot, in chain order.
  std::vector<float> start_dof_pos() const { return chain_.get_dof_pos(snapshot_->dof_positions); }

private:
  PlanContext(tarvensim_hl::model::chain::LinkChainRef chain, const scene_snapshot::PlanningSceneSnapshot& snapshot)
      : chain_(chain), snapshot_(&snapshot) {}

  tarvensim_hl::model::chain::LinkChainRef chain_;
  const scene_snapshot::PlanningSceneSnapshot* snapshot_;
};

}  // namespace motion_planner::context
