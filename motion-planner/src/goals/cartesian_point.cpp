#include "motion_planner/goals/cartesian_point.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "tarven_utils/mem/mem_pool.hpp"
#include "tarvensim_ik/utils.hpp"

namespace motion_planner::goals {

namespace {

using Clock = std::chrono::steady_clock;
using planner::CartesianPlanResult;
using planner::CollisionCheckerError;
using planner::PlanStatus;

bool total_less(float a, float b) { return std::strong_order(a, b) < 0; }

/// The smaller of a running minimum and a value, NaN operands ignored.
void keep_min(std::optional<float>& best, float value) {
  if (std::isnan(value)) return;
  if (!best || std::isnan(*best) || value < *best) best = value;
}

}  // namespace

bool ranks_before(const IkCandidate& a, const IkCandidate& b) {
  const float pa = a.position_error.value_or(INFINITY), pb = b.position_error.value_or(INFINITY);
  const float oa = a.orientation_error.value_or(0.0f), ob = b.orientation_error.value_or(0.0f);
  for (const auto& [x, y] : {std::pair{a.distance_from_start, b.distance_from_start}, std::pair{a.residual, b.residual},
                            std::pair{pa, pb}, std::pair{oa, ob}}) {
    if (total_less(x, y)) return true;
    if (total_less(y, x)) return false;
  }
  return a.seed_index < b.seed_index;
}

bool IkCandidate::is_finite() const {
  if (!std::isfinite(residual)) return false;
  if (position_error && !std::isfinite(*position_error)) return false;
  if (orientation_error && !std::isfinite(*orientation_error)) return false;
  return std::ranges::all_of(positions, [](float x) { return std::isfinite(x); });
}

std::pair<float, float> pose_error_components(const tarvensim_hl::model::Pose& target,
                                              const tarvensim_hl::model::Pose& pose) {
  // [rotation error (axis-angle); translation difference].
  const auto error = tarvensim_ik::utils::compute_error(target, pose);
  return {error.tail<3>().norm(), error.head<3>().norm()};
}

std::expected<CartesianPlanResult, CollisionCheckerError> CartesianPointPlanGoal::plan_with(
    const planner::Planner& planner, const context::PlanContext& context, planner::PlanState& state) const {
  const auto clock = Clock::now();
  const std::vector<float> start = context.start_dof_pos();
  SampledJointGoalSet set;

  const auto start_check_clock = Clock::now();
  const auto start_check = planner.check_collision(context, state, start);
  set.timings.start_collision_check = planner::elapsed_since(start_check_clock);
  if (!start_check) return std::unexpected(start_check.error());
  if (!start_check->collision_free) {
    CartesianPlanResult result;
    result.status = PlanStatus::start_in_collision;
    result.collision_failure = planner::CollisionFailure{start_check->first_collision, start_check->num_pairs_tested,
                                                         start_check->num_contacts, planner::CollisionStage::start};
    result.timings = set.timings;
    result.timings.total = planner::elapsed_since(clock);
    return result;
  }

  // IK from the start configuration and n − 1 uniform seeds.
  const auto ik_clock = Clock::now();
  const auto base = planner.chain_base_transform(context, state);
  if (!base) return std::unexpected(base.error());
  const std::uint64_t n = std::max<std::uint64_t>(num_ik_seeds, 1);
  tarvensim_ik::utils::IkTarget target;
  target.position = position;
  target.has_orientation = orientation.has_value();
  if (orientation) target.orientation = orientation->orientation;
  std::vector<IkCandidate> candidates;
  // Each seed is drawn just before its solve, in the order one generator gives them.
  auto rng = state_space::PlanningRng::seed_from(seed);
  std::vector<float> seed_q = start;
  for (std::uint64_t k = 0; k < n && !tarvensim_ik::stop_requested(state.stop); ++k) {
    if (k > 0) {
      seed_q.assign(planner.space().dims(), 0.0f);
      planner.space().sample_uniform(seed_q, rng);
    }
    const auto solved = tarvensim_ik::damped_least_squares::damped_least_squares_ik(
        context.chain(), seed_q, *base, target, ik, tarven_utils::mem::MEM_POOL(), state.stop);
    const std::vector<float>& q = *solved.dof_pos;
    IkCandidate candidate{q, std::nullopt, std::nullopt, k, solved.residual, planner.space().distance(start, q)};
    if (candidate.is_finite()) candidates.push_back(std::move(candidate));
  }
  auto& diagnostics = set.diagnostics;
  for (const auto& c : candidates) {
    if (!diagnostics.best_ik_residual || total_less(c.residual, *diagnostics.best_ik_residual)) {
      diagnostics.best_ik_residual = c.residual;
    }
  }
  set.timings.ik = planner::elapsed_since(ik_clock);

  // Keep the converged, collision-free candidates.
  const auto filter_clock = Clock::now();
  const tarvensim_hl::model::Pose target_pose{orientation ? orientation->orientation : Eigen::Quaternionf::Identity(),
                                              position};
  for (auto& c : candidates) {
    const auto pose = planner.end_effector_pose(context, state, c.positions);
    if (!pose) return std::unexpected(pose.error());
    const auto [p, o] = pose_error_components(target_pose, *pose);
    keep_min(diagnostics.best_position_error, p);
    keep_min(diagnostics.best_orientation_error, o);
    const bool converged = !(p > position_tolerance) && (!orientation || o <= orientation->tolerance);
    if (!converged) continue;
    ++diagnostics.num_converged_candidates;
    const auto check = planner.check_collision(context, state, c.positions);
    if (!check) return std::unexpected(check.error());
    if (check->collision_free) {
      c.position_error = p;
      c.orientation_error = o;
      set.goals.push_back(std::move(c));
    } else if (diagnostics.rejected_collision_candidates.size() < planner::kMaxRejectedCandidates) {
      diagnostics.rejected_collision_candidates.push_back({check->first_collision, check->num_pairs_tested,
                                                           check->num_contacts, c.seed_index, c.residual,
                                                           c.distance_from_start, false});
    }
  }
  set.timings.goal_collision_filter = planner::elapsed_since(filter_clock);

  std::stable_sort(set.goals.begin(), set.goals.end(), ranks_before);
  diagnostics.max_goal_attempts = planner.max_goal_attempts;
  diagnostics.num_ik_candidates = n;
  diagnostics.num_collision_free_candidates = set.goals.size();
  diagnostics.num_planning_attempts = 0;
  diagnostics.position_only = !orientation;
  if (!orientation) diagnostics.best_orientation_error.reset();
  return plan_sampled_joint_goal_set(planner, context, state, start, std::move(set), clock);
}

}  // namespace motion_planner::goals
