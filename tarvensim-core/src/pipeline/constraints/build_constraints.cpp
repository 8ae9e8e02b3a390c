#include "tarvensim_core/pipeline/constraints/build_constraints.hpp"

#include <algorithm>
#include <map>
#include <span>
#include <string>

#include <fmt/core.h>

#include "pipeline/constraints/island_system_assembly.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/constraint_data.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin_data.hpp"
#include "tarvensim_core/pipeline/constraints/report/build_constraint_report.hpp"
#include "tarvensim_core/pipeline/constraints/report/constraints_report_model.hpp"
#include "tarvensim_core/pipeline/constraints/report/remove_constraints_reports.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_data.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_forces.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/mass_group_to_damping_forces.hpp"
#include "tarvensim_core/pipeline/inertia_force/inertia_matrix_bias_force.hpp"
#include "tarvensim_core/pipeline/taken_record.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::constraints {

namespace {

using plugin::ConstraintPluginData;
using tarven_utils::mem::object::ObjectPoolsCell;

/// The scratch records the stage reads, inserted empty when absent; a new
/// `ConstraintPluginData` is prepared for the model.
ConstraintPluginData& ensure_scratch_records(const StepContext& ctx) {
  ctx.pipeline_data.ensure<ConstraintData>();
  ctx.pipeline_data.ensure<explicit_force::ExplicitForceData>();
  ctx.pipeline_data.ensure<implicit_damping_force::ImplicitDampingForces>();
  ctx.pipeline_data.ensure<implicit_damping_force::MassGroupToDampingForces>();
  if (!ctx.pipeline_data.data.contains<ConstraintPluginData>()) {
    ConstraintPluginData plugin_data;
    plugin_data.prepare_for_model(ctx.model);
    ctx.pipeline_data.data.insert(std::move(plugin_data));
  }
  return *ctx.pipeline_data.data.try_get_mut<ConstraintPluginData>();
}

/// The world's build report with both maps cleared (inserted when absent).
BuildConstraintReport& cleared_report(data::InstanceState& world) {
  if (!world.contains<BuildConstraintReport>()) world.insert(BuildConstraintReport{});
  BuildConstraintReport& report = *world.try_get_mut<BuildConstraintReport>();
  report.equality_rows.clear();
  report.unilateral_rows.clear();
  return report;
}

/// Enters a plug-in's non-zero row count of one kind in the report. The count comes
/// by value: `insert_or_assign` takes it by reference, and passing it a member of the
/// loop's counts kept those in memory, zeroed by one wide store and read back in halves
/// (a stalled load on every plug-in).
void note_rows(std::map<std::string, std::uint64_t>& rows, const plugin::ConstraintPlugin& plugin,
               std::uint64_t count) {
  if (count != 0) rows.insert_or_assign(std::string(plugin.name()), count);
}

/// Every active plug-in appends its rows, in registration order; plug-in i owns
/// rows offsets[i] … offsets[i + 1] − 1 of each kind.
void collect_rows(const StepContext& ctx, ObjectPoolsCell& pools, const model::options::Options& options,
                  ConstraintPluginData& plugin_data, BuildConstraintReport* report, ConstraintData& constraint_data) {
  // Through a span: an active flag is a byte store, which may alias the vector's own
  // pointers, so each plug-in read the list's start and end again.
  const std::span plugins(query::query<const plugin::ConstraintPluginSet&>(ctx.model.store()).plugins);
  auto& unilateral_offsets = plugin_data.unilateral_row_offsets;
  auto& equality_offsets = plugin_data.equality_row_offsets;
  if (unilateral_offsets.size() != plugins.size() + 1 || equality_offsets.size() != plugins.size() + 1) {
    tarven_utils::fault(fmt::format("row offsets of {} and {} entries for {} constraint plug-ins",
                                    unilateral_offsets.size(), equality_offsets.size(), plugins.size()));
  }
  plugin_data.active.resize(plugins.size());
  const std::span active(plugin_data.active);
  if (options.disable_constraints) {
    for (std::size_t i = 0; i < plugins.size(); ++i) active[i] = plugins[i]->is_active(ctx.model);
    std::fill(unilateral_offsets.begin(), unilateral_offsets.end(), 0);
    std::fill(equality_offsets.begin(), equality_offsets.end(), 0);
    return;
  }
  // The plug-ins' context, on the row buffers of `constraint_data`, which is out of the
  // pipeline data (so that a plug-in may query the pipeline data freely). Formed once
  // for all the plug-ins.
  plugin::ConstraintBuildContext build_ctx{ctx.model,
                                           ctx.world,
                                           ctx.pipeline_data,
                                           pools,
                                           constraint_data.unilateral_buffer,
                                           constraint_data.equality_buffer,
                                           options.timestep};
  // The offsets through spans too: a plug-in's call could change the vectors, for all
  // the compiler knows.
  const std::span unilateral(unilateral_offsets);
  const std::span equality(equality_offsets);
  // A plug-in only appends to the buffers: its rows end where the buffers end after it.
  // Whether a plug-in is active depends on the model alone, which no plug-in changes,
  // so each is asked just before its rows.
  unilateral[0] = build_ctx.unilateral.row_count();
  equality[0] = build_ctx.equality.row_count();
  for (std::size_t i = 0; i < plugins.size(); ++i) {
    active[i] = plugins[i]->is_active(ctx.model);
    if (active[i] != 0) plugins[i]->build_constraints(build_ctx);
    unilateral[i + 1] = build_ctx.unilateral.row_count();
    equality[i + 1] = build_ctx.equality.row_count();
    if (report != nullptr) {
      note_rows(report->unilateral_rows, *plugins[i], unilateral[i + 1] - unilateral[i]);
      note_rows(report->equality_rows, *plugins[i], equality[i + 1] - equality[i]);
    }
  }
}

/// No rows in either buffer, `ncols` columns.
void reset_row_buffers(ConstraintData& data, std::uint64_t ncols) {
  data.unilateral_buffer.reset(ncols);
  data.equality_buffer.reset(ncols);
}

/// The islanded system from this step's scratch records, the world's state and the rows.
void assemble(const StepContext& ctx, const model::scene::LowPhyScene& scene, ConstraintData& constraint_data) {
  const auto& [dof, inertia] =
      query::query<const data::kinematics::DofKinematics&, const inertia_force::InertiaMatrixBiasForce&>(ctx.world);
  const IslandSystemInputs inputs{
      scene,
      dof,
      inertia,
      ctx.pipeline_data.data.get<island::ConstraintIslandHierarchy>(),
      ctx.pipeline_data.data.get<explicit_force::ExplicitForceData>(),
      ctx.pipeline_data.data.get<implicit_damping_force::ImplicitDampingForces>(),
      ctx.pipeline_data.data.get<implicit_damping_force::MassGroupToDampingForces>(),
  };
  assemble_island_system(inputs, constraint_data);
}

}  // namespace

void BuildConstraints::run_with_mems(const StepContext& ctx, ObjectPoolsCell& pools) const {
  const auto& [scene, options, report_model] =
      query::query<const model::scene::LowPhyScene&, const model::options::Options&, const ConstraintsReportModel&>(
          ctx.model.store());
  if (!report_model.enabled) remove_constraints_reports(ctx.world);
  ConstraintPluginData& plugin_data = ensure_scratch_records(ctx);
  BuildConstraintReport* report = report_model.enabled ? &cleared_report(ctx.world) : nullptr;
  // Out of the pipeline data from the first plug-in's rows to the assembled system:
  // one take and return per step.
  const TakenRecord<ConstraintData> constraint_data(ctx.pipeline_data);
  reset_row_buffers(*constraint_data, scene.num_dof_vel);
  collect_rows(ctx, pools, options, plugin_data, report, *constraint_data);
  assemble(ctx, scene, *constraint_data);
}

}  // namespace tarvensim_core::pipeline::constraints
