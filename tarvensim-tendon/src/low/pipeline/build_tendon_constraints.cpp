/*
 * Turns tendon limits and friction losses into unilateral solver rows and reads the solved
 * impulses back. build_constraint_island unites the dofs that such a row can couple,
 * build_constraints pushes the rows, and post_constraint_solved stores their impulses. The last
 * two share the slots in TendonConstraintData: `pushed` records whether a slot got a row this
 * step, and `lambda` hands the solved impulse to the next push. Limits go in before frictions, and
 * the read-back relies on that order.
 */
#include "tarvensim_tendon/low/pipeline/build_tendon_constraints.hpp"

#include <algorithm>
#include <limits>

#include "low/pipeline/tendon_nodes.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/pipeline/constraints/force/ranged_force.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_tendon/low/data/tendon_data.hpp"

namespace tarvensim_tendon::low::pipeline {

namespace {

namespace plugin = tarvensim_core::pipeline::constraints::plugin;
namespace force = tarvensim_core::pipeline::constraints::force;
using tarvensim_core::model::options::Options;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

void clear_slots(std::vector<data::TendonRowSlot>& slots) { std::ranges::fill(slots, data::TendonRowSlot{}); }

/// The parameters of a friction-loss row of a tendon moving at v.
force::UnilateralForceParams friction_params(const model::TendonFrictionlossConstraint& friction, float v, float h) {
  force::UnilateralForceParams params;
  const float c = friction.damping;
  const float z = friction.impedance;
  if (c > 0.0f && z >= 0.0f) {
    // With v = 1, z = 0.5, c = 3 and h = 0.01 the divisor is 0.53, so bias is about -0.943 and
    // diag_scale about 1.943. The guard keeps the divisor positive for a positive h; otherwise
    // both fields keep their defaults.
    params.bias = -z * v / (z + h * c);
    params.diag_scale = (1.0f - z) / (z + h * c) + 1.0f;
  }
  // The bounds are impulses, hence the factor h: a friction loss of 2 over a 0.01 step allows
  // -0.02 to 0.02.
  params.lower = -friction.frictionloss * h;
  params.upper = friction.frictionloss * h;
  return params;
}

void push_limits(plugin::ConstraintBuildContext& ctx, const model::TendonModel& model,
                 const data::TendonKinematics& kinematics, std::vector<data::TendonRowSlot>& slots) {
  const std::size_t count = std::min(model.tendon_limits.size(), slots.size());
  for (std::size_t k = 0; k < count; ++k) {
    const model::TendonLimitConstraint& limit = model.tendon_limits[k];
    data::TendonRowSlot& slot = slots[k];
    // Reset before the range test, because a limit that is back in range takes the `continue`
    // below and would otherwise keep last step's flag, shifting every later impulse in
    // post_constraint_solved.
    slot.pushed = false;
    const float length = per_tendon(kinematics.lengths, limit.tendon_index);
    // Both ends are inclusive, so a length exactly on a bound gets no row.
    if (length >= limit.lower && length <= limit.upper) continue;
    const bool below = length < limit.lower;
    const float bound = below ? limit.lower : limit.upper;
    // The row may only push back towards the range. For [-0.2, 0.3], a length of 0.35 gives an
    // error of 0.05 and impulses up to 0; a length of -0.25 gives an error of -0.05 and impulses
    // from 0 up.
    const std::pair<float, float> bounds = below ? std::pair{0.0f, kInfinity} : std::pair{-kInfinity, 0.0f};
    const auto params = force::ranged_force(limit.limit_force, bounds, false, length - bound,
                                            per_tendon(kinematics.velocities, limit.tendon_index), ctx.timestep);
    // Every compiled tendon row keeps an entry above the buffer's threshold.
    slot.pushed = ctx.unilateral.push(jacobian_of(tendon_at(model, limit.tendon_index)), params, slot.lambda).first;
  }
}

void push_frictions(plugin::ConstraintBuildContext& ctx, const model::TendonModel& model,
                    const data::TendonKinematics& kinematics, std::vector<data::TendonRowSlot>& slots) {
  const std::size_t count = std::min(model.tendon_frictionloss_constraints.size(), slots.size());
  for (std::size_t k = 0; k < count; ++k) {
    const model::TendonFrictionlossConstraint& friction = model.tendon_frictionloss_constraints[k];
    data::TendonRowSlot& slot = slots[k];
    const auto params =
        friction_params(friction, per_tendon(kinematics.velocities, friction.tendon_index), ctx.timestep);
    slot.pushed = ctx.unilateral.push(jacobian_of(tendon_at(model, friction.tendon_index)), params, slot.lambda).first;
  }
}

}  // namespace

std::string_view BuildTendonConstraints::name() const { return "tendon"; }

bool BuildTendonConstraints::is_active(const tarvensim_core::model::Model& model) const {
  const auto& options = tarvensim_core::query::query<const Options&>(model.store());
  return !(options.disable_frictionloss && options.disable_limit);
}

void BuildTendonConstraints::build_constraint_island(tarvensim_core::pipeline::union_::UnionContext& ctx) const {
  const auto& [model, options] =
      tarvensim_core::query::query<const model::TendonModel&, const Options&>(ctx.model.store());
  const auto dof_of = [](const model::DofTendonNode& node) { return node.dof_vel_index; };
  if (!options.disable_limit) {
    // All limits are united, including those now in range, since this loop does not look at
    // lengths.
    for (const auto& limit : model.tendon_limits) {
      ctx.unite_dof_constraint(tendon_at(model, limit.tendon_index).nodes, dof_of);
    }
  }
  if (!options.disable_frictionloss) {
    for (const auto& friction : model.tendon_frictionloss_constraints) {
      ctx.unite_dof_constraint(tendon_at(model, friction.tendon_index).nodes, dof_of);
    }
  }
}

void BuildTendonConstraints::build_constraints(plugin::ConstraintBuildContext& ctx) const {
  using tarvensim_core::query::query;
  const auto& [model, options] = query<const model::TendonModel&, const Options&>(ctx.model.store());
  const auto& kinematics = query<const data::TendonKinematics&>(std::as_const(ctx.world));
  auto& rows = query<data::TendonConstraintData&>(ctx.world);
  if (options.disable_limit) {
    // Clearing drops the flags, so the read-back skips these slots, and also the old impulses, so
    // re-enabling limits starts from default slots.
    clear_slots(rows.limit_rows);
  } else {
    push_limits(ctx, model, kinematics, rows.limit_rows);
  }
  if (options.disable_frictionloss) {
    clear_slots(rows.frictionloss_rows);
  } else {
    push_frictions(ctx, model, kinematics, rows.frictionloss_rows);
  }
}

void BuildTendonConstraints::post_constraint_solved(plugin::ConstraintSolvedContext& ctx) const {
  auto& rows = tarvensim_core::query::query<data::TendonConstraintData&>(ctx.world);
  // One counter runs across both lists, as rows are numbered in push order. If only limit slot 1
  // and friction slot 0 were pushed, row 0 goes to the former and row 1 to the latter.
  std::uint64_t k = 0;
  for (auto* slots : {&rows.limit_rows, &rows.frictionloss_rows}) {
    for (data::TendonRowSlot& slot : *slots) {
      if (!slot.pushed) continue;
      if (k >= ctx.unilateral_rows.size()) return;
      slot.lambda = ctx.unilateral_impulse(k++);
    }
  }
}

}  // namespace tarvensim_tendon::low::pipeline
