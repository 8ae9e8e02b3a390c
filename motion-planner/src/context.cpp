#include "motion_planner/context.hpp"

#include "tarvensim_core/model/model_uid.hpp"

namespace motion_planner::context {

using collision_checker::CollisionCheckerError;

std::expected<PlanContext, CollisionCheckerError> PlanContext::create(
    tarvensim_hl::model::chain::LinkChainRef chain, const scene_snapshot::PlanningSceneSnapshot& snapshot) {
  const auto& store = chain.viewer.model().store();
  if (store.get<tarvensim_core::model::ModelUid>().value != chain.chain.model_uid) {
    return std::unexpected(CollisionCheckerError{CollisionCheckerError::ChainFromAnotherModel{}});
  }
  const std::uint64_t expected = chain.viewer.scene().num_dof_pos;
  if (expected != snapshot.dof_positions.size()) {
    return std::unexpected(
        CollisionCheckerError{CollisionCheckerError::SnapshotLengthMismatch{expected, snapshot.dof_positions.size()}});
  }
  return PlanContext(chain, snapshot);
}

}  // namespace motion_planner::context
