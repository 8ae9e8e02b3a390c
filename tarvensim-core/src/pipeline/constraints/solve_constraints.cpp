#include "tarvensim_core/pipeline/constraints/solve_constraints.hpp"

#include <algorithm>
#include <span>

#include <fmt/core.h>

#include "pipeline/constraints/copy_few_floats.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/solver_params.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/constraint_data.hpp"
#include "tarvensim_core/pipeline/constraints/integrate_position.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin_data.hpp"
#include "tarvensim_core/pipeline/constraints/report/constraints_report_model.hpp"
#include "tarvensim_core/pipeline/constraints/report/remove_constraints_reports.hpp"
#include "tarvensim_core/pipeline/constraints/report/solve_constraints_report.hpp"
#include "tarvensim_core/pipeline/constraints/singular_inertia_warning.hpp"
#include "tarvensim_core/pipeline/taken_record.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::constraints {

namespace {

using algorithm::impulse_method::SolverParams;
using model::scene::LowPhyScene;

/// The solve settings of the model's options; the backend forced by
/// TARVENSIM_SOLVER_BACKEND (read now, or when the thread's run of steps began).
SolverParams solver_params(const model::options::Options& options) {
  SolverParams params;
  params.max_iterations = options.max_iterations;
  params.relaxation = options.relaxation_factor;
  params.tolerance = options.solver_tolerance;
  params.solver_type = static_cast<algorithm::impulse_method::solver::common::SolverType>(options.solver_type);
  params.dt = options.timestep;
  params.backend = algorithm::impulse_method::current_solver_backend();
  return params;
}

/// The world's solve report (inserted when absent).
algorithm::impulse_method::SolveReport& report_of(data::InstanceState& world) {
  if (!world.contains<SolveConstraintsReport>()) world.insert(SolveConstraintsReport{});
  return world.try_get_mut<SolveConstraintsReport>()->report;
}

[[noreturn, gnu::cold, gnu::noinline]] void range_fault(std::uint64_t g, std::uint64_t s, std::uint64_t m,
                                                        std::size_t from_size, std::size_t to_size) {
  tarven_utils::fault(fmt::format("degrees of freedom {}..{} (island order) or {}..{} out of range ({}, {})", g, g + m,
                                  s, s + m, from_size, to_size));
}

/// to[s … s + m) = from[g … g + m), both ranges checked. Inline, its fault formatted
/// out of line: two a step per articulation, a call cost about as much as the copy.
[[gnu::always_inline]] inline void copy_range(std::span<const float> from, std::uint64_t g, std::span<float> to,
                                              std::uint64_t s, std::uint64_t m) {
  if (g > from.size() || m > from.size() - g || s > to.size() || m > to.size() - s) {
    range_fault(g, s, m, from.size(), to.size());
  }
  copy_few_floats(from.data() + g, m, to.data() + s);
}

/// The solved velocities and accelerations, island order → the world's DOF order,
/// articulation by articulation.
void write_back(const LowPhyScene& scene, const island::ConstraintIslandHierarchy& hierarchy,
                const algorithm::impulse_method::IslandedDynamicSystem& system, data::kinematics::DofKinematics& dof) {
  std::uint64_t g = 0;
  for (const island::IslandArticulation& e : hierarchy.articulations) {
    const auto& a = scene.articulations.articulations[e.articulation];
    copy_range(system.v, g, dof.dof_vel, a.dof_start, a.dof_count);
    copy_range(system.acceleration, g, dof.dof_acc, a.dof_start, a.dof_count);
    g += a.dof_count;
  }
}

/// Each island's record gets its articulations' link ranges and count.
void report_link_ranges(const LowPhyScene& scene, const island::ConstraintIslandHierarchy& hierarchy,
                        algorithm::impulse_method::SolveReport& report) {
  const std::size_t islands = std::min(report.islands.size(), hierarchy.islands.size());
  for (std::size_t i = 0; i < islands; ++i) {
    const island::ConstraintIsland& isl = hierarchy.islands[i];
    auto& record = report.islands[i];
    record.link_ranges.clear();
    for (std::uint64_t e = isl.articulation_start; e < isl.articulation_start + isl.num_articulation; ++e) {
      const auto& a = scene.articulations.articulations[hierarchy.articulations[e].articulation];
      record.link_ranges.emplace_back(a.link_start, a.link_start + a.link_count);
    }
    record.num_articulation = isl.num_articulation;
  }
}

/// Every plug-in active this step (as the build found) reads the solved impulses of its rows.
/// Out of line: it runs once a step, apart from the stage's per-articulation loops, which
/// keep their working values to themselves.
[[gnu::noinline]] void hand_back_impulses(const StepContext& ctx, const ConstraintData& constraint_data) {
  // Spans: a plug-in's call could change the vectors, for all the compiler knows, and
  // their starts and ends were read again after each.
  const std::span plugins(query::query<const plugin::ConstraintPluginSet&>(ctx.model.store()).plugins);
  const auto& plugin_data = ctx.pipeline_data.data.get<plugin::ConstraintPluginData>();
  const std::span unilateral(plugin_data.unilateral_row_offsets);
  const std::span equality(plugin_data.equality_row_offsets);
  const std::span active(plugin_data.active);
  if (unilateral.size() < plugins.size() + 1 || equality.size() < plugins.size() + 1) {
    tarven_utils::fault(fmt::format("row offsets of {} and {} entries for {} constraint plug-ins", unilateral.size(),
                                    equality.size(), plugins.size()));
  }
  if (active.size() < plugins.size()) {
    tarven_utils::fault(
        fmt::format("active flags of {} entries for {} constraint plug-ins", active.size(), plugins.size()));
  }
  // Formed once; each plug-in is handed its own row ranges.
  plugin::ConstraintSolvedContext solved{ctx.model,
                                         constraint_data.system.lambda,
                                         constraint_data.unilateral_old_to_new,
                                         {},
                                         constraint_data.system.eq_lambda,
                                         constraint_data.equality_old_to_new,
                                         {},
                                         ctx.world,
                                         ctx.pipeline_data};
  for (std::size_t i = 0; i < plugins.size(); ++i) {
    if (active[i] == 0) continue;
    solved.unilateral_rows = {unilateral[i], unilateral[i + 1]};
    solved.equality_rows = {equality[i], equality[i + 1]};
    plugins[i]->post_constraint_solved(solved);
  }
}

/// Solves the islanded system, writes the velocities and accelerations back,
/// integrates the positions and, with a report, gives its islands their link ranges.
void solve_and_integrate(const StepContext& ctx, const LowPhyScene& scene, const model::options::Options& options,
                         bool report_enabled, ConstraintData& constraint_data) {
  const auto& hierarchy = ctx.pipeline_data.data.get<island::ConstraintIslandHierarchy>();
  algorithm::impulse_method::SolveReport* report = report_enabled ? &report_of(ctx.world) : nullptr;
  constraint_data.system.solve(solver_params(options), report);
  warn_singular_inertia(ctx.model, scene, hierarchy, constraint_data.system);

  auto& dof = query::query<data::kinematics::DofKinematics&>(ctx.world);
  write_back(scene, hierarchy, constraint_data.system, dof);
  integrate_position(scene.links, scene.joints, dof.dof_vel, dof.dof_pos, options.timestep);
  if (report != nullptr) report_link_ranges(scene, hierarchy, *report);
}

}  // namespace

void SolveConstraints::run(const StepContext& ctx) const {
  const auto& [scene, options, report_model] =
      query::query<const LowPhyScene&, const model::options::Options&, const ConstraintsReportModel&>(
          ctx.model.store());
  if (!report_model.enabled) remove_constraints_reports(ctx.world);
  // Out of the pipeline data for the solve and the plug-ins' reading of it: one
  // take and return per step.
  const TakenRecord<ConstraintData> constraint_data(ctx.pipeline_data);
  solve_and_integrate(ctx, scene, options, report_model.enabled, *constraint_data);
  hand_back_impulses(ctx, *constraint_data);
}

}  // namespace tarvensim_core::pipeline::constraints
