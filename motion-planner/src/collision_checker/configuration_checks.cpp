#include <cmath>

#include "motion_planner/collision_checker/collision_query_plan.hpp"
#include "motion_planner/collision_checker/planning_broad_phase_run.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarvensim_core/algorithm/joint_motion.hpp"
#include "tarvensim_ik/utils.hpp"

namespace motion_planner::collision_checker {

namespace {

using velkora_math::spatial::transform::PluckerTransform;

Expected check_shape(const context::PlanContext& context, const CollisionState& state) {
  if (ShapeSignature::of(context) != state.signature) {
    return std::unexpected(CollisionCheckerError{CollisionCheckerError::ForeignState{}});
  }
  return {};
}

}  // namespace

Expected CollisionQueryPlan::validate_configuration(const context::PlanContext&, std::span<const float> positions,
                                                    std::uint64_t expected) const {
  if (positions.size() != expected) {
    return std::unexpected(CollisionCheckerError{CollisionCheckerError::ChainLengthMismatch{expected, positions.size()}});
  }
  for (std::uint64_t i = 0; i < positions.size(); ++i) {
    if (!std::isfinite(positions[i])) {
      return std::unexpected(CollisionCheckerError{CollisionCheckerError::NonFinitePosition{i, positions[i]}});
    }
  }
  return {};
}

Expected CollisionQueryPlan::update_transforms(const context::PlanContext& context, CollisionState& state,
                                               std::span<const float> positions) const {
  if (auto shape = check_shape(context, state); !shape) return shape;
  const auto& chain = context.chain().chain;
  if (auto valid = validate_configuration(context, positions, chain.dof_pos_indices.size()); !valid) return valid;

  std::copy(context.snapshot().dof_positions.begin(), context.snapshot().dof_positions.end(), state.positions.begin());
  for (std::uint64_t i = 0; i < positions.size(); ++i) {
    state.positions.at(chain.dof_pos_indices[i]) = positions[i];
  }
  std::copy(state.base.transforms.begin(), state.base.transforms.end(), state.working.transforms.begin());

  const auto& scene = context.scene();
  auto& world = state.working.transforms;
  for (const std::uint64_t a : links_) {
    if (attachment_ && a == attachment_->body_link) {
      // world(body) = grasp after world(mount): R = R_m·R_g, t = R_m·t_g + t_m.
      world[a] = attachment_->grasp * world.at(attachment_->mount_link);
      continue;
    }
    const auto& link = scene.links.at(a);
    if (!link.parent) tarven_utils::fault("The non-root link must have a parent");
    const auto& joint = scene.joints.joints.at(link.joint);
    const auto q = std::span<const float>(state.positions).subspan(joint.dof_pos_start, joint.pos_count());
    const PluckerTransform local = tarvensim_core::algorithm::forward_kinematics::joint_transform(joint, q) * link.joint_frame;
    world[a] = *link.parent == 0 ? local : local * world[*link.parent];
    state.link_kinematics.parent_transforms[a] = local;
  }
  return {};
}

std::expected<CollisionCheck, CollisionCheckerError> CollisionQueryPlan::check_collision_inner(
    const context::PlanContext& context, CollisionState& state, std::span<const float> positions) const {
  if (auto updated = update_transforms(context, state, positions); !updated) return std::unexpected(updated.error());
  if (auto shape = check_shape(context, state); !shape) return std::unexpected(shape.error());

  run_planning_broad_phase(context.model(), *broad_phase_, state.working.transforms, state.workspace, state.candidates);
  state.narrow_pairs.clear();
  for (const auto& pair : state.candidates) {
    if (ignored_pairs_.empty() || !ignored_pairs_.contains(pair)) state.narrow_pairs.emplace_back(pair.low, pair.high);
  }
  state.narrow_phase.clear();
  const auto result = state.narrow_phase.compute(context.model().store(), state.working.transforms, state.narrow_pairs);
  if (!result) tarven_utils::fault(result.error().message());
  CollisionCheck check;
  if (result->num_contacts > 0 && result->first_pair) {
    check.first_collision = std::pair{result->first_pair->low, result->first_pair->high};
  }
  check.num_contacts = result->num_contacts;
  check.num_pairs_tested = state.narrow_pairs.size();
  check.collision_free = result->num_contacts == 0;
  return check;
}

std::expected<MotionCheck, CollisionCheckerError> CollisionQueryPlan::check_motion_in_space_with_state(
    const context::PlanContext& context, CollisionState& state, std::span<const float> from, std::span<const float> to,
    const state_space::JointSpace& space, float resolution) const {
  const auto& chain = context.chain().chain;
  if (auto valid = validate_configuration(context, from, chain.dof_pos_indices.size()); !valid) {
    return std::unexpected(valid.error());
  }
  if (auto valid = validate_configuration(context, to, from.size()); !valid) return std::unexpected(valid.error());
  if (!(std::isfinite(resolution) && resolution > 0.0f)) {
    return std::unexpected(CollisionCheckerError{CollisionCheckerError::BadResolution{resolution}});
  }
  const float d = space.distance(from, to);
  const std::uint64_t steps =
      std::max<std::uint64_t>(tarven_utils::saturating_cast<std::uint64_t>(std::ceil(d / resolution)), 1);
  if (steps > kMaxMotionSteps) {
    return std::unexpected(CollisionCheckerError{CollisionCheckerError::TooManyMotionSteps{steps}});
  }
  const float n = static_cast<float>(steps);
  state.motion_scratch.resize(space.dims());
  std::uint64_t checked = 0;
  for (std::uint64_t k = 0; k <= steps; ++k) {
    const float t = static_cast<float>(k) / n;
    space.interpolate(from, to, t, state.motion_scratch);
    const auto check = check_collision_inner(context, state, state.motion_scratch);
    if (!check) return std::unexpected(check.error());
    ++checked;
    if (!check->collision_free) return MotionCheck{*check, t, checked, false};
  }
  return MotionCheck{std::nullopt, std::nullopt, steps + 1, true};
}

}  // namespace motion_planner::collision_checker
