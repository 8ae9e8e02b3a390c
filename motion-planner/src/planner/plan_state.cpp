#include "motion_planner/planner/plan_state.hpp"

namespace motion_planner::planner {

using collision_checker::CollisionCheckerError;

PlanState::PlanState(const context::PlanContext& context)
    : chain_fingerprint(context.chain().chain.fingerprint),
      rng(state_space::PlanningRng::seed_from(0)),
      collision(context),
      sample(context.chain().chain.dof_pos_indices.size(), 0.0f),
      extension(sample.size(), 0.0f),
      connection_step(sample.size(), 0.0f) {}

std::expected<void, CollisionCheckerError> PlanState::check_owner(const context::PlanContext& context,
                                                                  const state_space::JointSpace& space) const {
  const auto& chain = context.chain().chain;
  if (chain_fingerprint != chain.fingerprint || space.dims() != chain.dof_pos_indices.size() ||
      collision_checker::ShapeSignature::of(context) != collision.signature) {
    return std::unexpected(CollisionCheckerError{CollisionCheckerError::ForeignState{}});
  }
  return {};
}

}  // namespace motion_planner::planner
