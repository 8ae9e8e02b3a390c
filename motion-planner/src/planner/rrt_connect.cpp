#include "motion_planner/planner/rrt_connect.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace motion_planner::planner {

namespace {

using collision_checker::CollisionCheckerError;
using state_space::JointSpace;

std::vector<float> copy_of(std::span<const float> values) { return {values.begin(), values.end()}; }

}  // namespace

std::uint64_t nearest_node(const Tree& tree, std::span<const float> target, const JointSpace& space) {
  float best = std::numeric_limits<float>::max();
  std::uint64_t index = 0;
  for (std::uint64_t i = 0; i < tree.nodes.size(); ++i) {
    const float d = space.distance(tree.nodes[i].config, target);
    if (d < best) {
      best = d;
      index = i;
    }
  }
  return index;
}

void normalize_configuration(const JointSpace& space, std::span<float> config) {
  const auto& dofs = space.dofs();
  const std::size_t n = std::min<std::size_t>(dofs.size(), config.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto& dof = dofs[i];
    if (!(dof.lower <= dof.upper)) tarven_utils::fault("joint bounds must satisfy lower <= upper");
    float& x = config[i];
    if (dof.periodic) {
      // r = fmod(x, 2π) keeps x's sign; one more turn brings it into [−π, π].
      const float r = std::fmod(x, state_space::kTwoPi);
      x = r > state_space::kPi ? r - state_space::kTwoPi : (r < -state_space::kPi ? r + state_space::kTwoPi : r);
    } else {
      if (x < dof.lower) x = dof.lower;
      if (x > dof.upper) x = dof.upper;
    }
  }
}

std::expected<RrtOutcome, CollisionCheckerError> RrtConnectPlanner::plan(
    const context::PlanContext& context, std::span<const float> start, std::span<const float> goal,
    const JointSpace& space, const collision_checker::CollisionQueryPlan& query_plan, PlanState& state) const {
  if (auto owner = state.check_owner(context, space); !owner) return std::unexpected(owner.error());

  const auto start_check = query_plan.check_collision_inner(context, state.collision, start);
  if (!start_check) return std::unexpected(start_check.error());
  if (!start_check->collision_free) return RrtOutcome{std::nullopt, 0, 1};
  const auto goal_check = query_plan.check_collision_inner(context, state.collision, goal);
  if (!goal_check) return std::unexpected(goal_check.error());
  if (!goal_check->collision_free) return RrtOutcome{std::nullopt, 0, 2};

  const auto direct =
      query_plan.check_motion_in_space_with_state(context, state.collision, start, goal, space, resolution);
  if (!direct) return std::unexpected(direct.error());
  std::uint64_t checks = 2 + direct->configurations_checked;
  if (direct->collision_free) return RrtOutcome{path::JointPath({copy_of(start), copy_of(goal)}), 0, checks};

  Tree* tree_a = &state.tree_a;
  Tree* tree_b = &state.tree_b;
  tree_a->nodes.assign(1, TreeNode{copy_of(start), 0});
  tree_b->nodes.assign(1, TreeNode{copy_of(goal), 0});
  state.rng = state_space::PlanningRng::seed_from(seed);
  bool a_is_start = true;
  if (max_iterations == 0) return RrtOutcome{std::nullopt, 0, checks};

  for (std::uint64_t iteration = 1;; ++iteration) {
    // Sample: the goal (the root of the goal tree) with probability goal_bias.
    if (state.rng.unit_float() < goal_bias) {
      const auto& goal_root = (a_is_start ? tree_b : tree_a)->nodes.front().config;
      std::copy(goal_root.begin(), goal_root.end(), state.sample.begin());
    } else {
      space.sample_uniform(state.sample, state.rng);
    }

    // Extend tree A at most step_size toward the sample.
    const std::uint64_t near = nearest_node(*tree_a, state.sample, space);
    const auto& near_config = tree_a->nodes[near].config;
    const float d = space.distance(near_config, state.sample);
    if (d <= step_size) {
      std::copy(state.sample.begin(), state.sample.end(), state.extension.begin());
    } else {
      space.interpolate(near_config, state.sample, step_size / d, state.extension);
    }
    normalize_configuration(space, state.extension);
    const auto extend = query_plan.check_motion_in_space_with_state(context, state.collision, near_config,
                                                                    state.extension, space, resolution);
    if (!extend) return std::unexpected(extend.error());
    checks += extend->configurations_checked;

    if (extend->collision_free) {
      tree_a->nodes.push_back(TreeNode{state.extension, near});
      const std::uint64_t a = tree_a->nodes.size() - 1;
      const std::span<const float> q_new = state.extension;

      // Connect: drive tree B from its nearest node toward q_new until it meets q_new
      // or a step collides.
      std::uint64_t current = nearest_node(*tree_b, q_new, space);
      const float first_distance = space.distance(tree_b->nodes[current].config, q_new);
      const std::uint64_t max_steps =
          tarven_utils::saturating_cast<std::uint64_t>(std::ceil(first_distance / step_size));
      std::uint64_t connection_checks = 0;
      if (max_steps != std::numeric_limits<std::uint64_t>::max()) {
        for (std::uint64_t i = 0; i <= max_steps; ++i) {
          const auto& c = tree_b->nodes[current].config;
          const float dist = space.distance(c, q_new);
          if (dist < 0.01f * step_size) {
            return RrtOutcome{extract_path(*tree_a, a, *tree_b, current, a_is_start), iteration,
                              checks + connection_checks};
          }
          if (dist <= step_size) {
            std::copy(q_new.begin(), q_new.end(), state.connection_step.begin());
          } else {
            space.interpolate(c, q_new, step_size / dist, state.connection_step);
          }
          normalize_configuration(space, state.connection_step);
          const auto step = query_plan.check_motion_in_space_with_state(context, state.collision, c,
                                                                        state.connection_step, space, resolution);
          if (!step) return std::unexpected(step.error());
          connection_checks += step->configurations_checked;
          if (!step->collision_free) break;
          tree_b->nodes.push_back(TreeNode{state.connection_step, current});
          current = tree_b->nodes.size() - 1;
        }
      }
      checks += connection_checks;
    }

    std::swap(tree_a, tree_b);
    a_is_start = !a_is_start;
    if (iteration == max_iterations || tarvensim_ik::stop_requested(state.stop)) {
      return RrtOutcome{std::nullopt, iteration, checks};
    }
  }
}

}  // namespace motion_planner::planner
