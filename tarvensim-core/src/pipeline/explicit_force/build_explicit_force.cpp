#include "tarvensim_core/pipeline/explicit_force/build_explicit_force.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/dynamics/dynamics_data.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_data.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin_set.hpp"
#include "tarvensim_core/pipeline/taken_record.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::explicit_force {

namespace {

using tarven_utils::mem::object::ObjectPoolsCell;

/// Runs `work` on the pipeline data's T (inserted empty when absent) while T is
/// out of the store, so that `work` may use the store freely; T goes back
/// afterwards, also when `work` faults.
template <class T, class Work>
void with_record_taken_out(data::PipelineData& pipeline_data, Work&& work) {
  pipeline_data.ensure<T>();
  const TakenRecord<T> record(pipeline_data);
  std::forward<Work>(work)(*record);
}

/// Both arrays hold `n` zeros.
void zero_arrays(ExplicitForceData& data, std::uint64_t n) {
  data.forces.assign(n, 0.0f);
  data.accelerations.assign(n, 0.0f);
}

/// Every active plug-in of the model, in registration order.
void run_plugins(const StepContext& ctx, ObjectPoolsCell& pools, ExplicitForceData& data) {
  const auto* set = ctx.model.store().try_get<ExplicitForcePluginSet>();
  if (set == nullptr) return;
  const ExplicitForceContext plugin_ctx{ctx.model, pools, ctx.world, ctx.pipeline_data, data.forces,
                                        data.accelerations};
  for (const auto& plugin : set->plugins) {
    if (plugin->is_active(ctx.model)) plugin->build_explicit_forces(plugin_ctx);
  }
}

/// target += applied, element by element.
void add_into(std::vector<float>& target, std::span<const float> applied) {
  std::transform(target.begin(), target.end(), applied.begin(), target.begin(), std::plus<>());
}

/// What callers applied to the world since the last step. Both lengths are
/// checked before either array changes.
void add_applied(const data::dynamics::DynamicsData& applied, ExplicitForceData& data) {
  if (applied.applied_dof_accelerations.size() != data.accelerations.size() ||
      applied.applied_dof_forces.size() != data.forces.size()) {
    tarven_utils::fault("Matrix addition/subtraction dimensions mismatch.");
  }
  add_into(data.accelerations, applied.applied_dof_accelerations);
  add_into(data.forces, applied.applied_dof_forces);
}

}  // namespace

void BuildExplicitForce::run_with_mems(const StepContext& ctx, ObjectPoolsCell& pools) const {
  with_record_taken_out<ExplicitForceData>(ctx.pipeline_data, [&](ExplicitForceData& data) {
    const auto& scene = query::query<const model::scene::LowPhyScene&>(ctx.model.store());
    zero_arrays(data, scene.num_dof_vel);
    const auto& options = query::query<const model::options::Options&>(ctx.model.store());
    if (!options.disable_constraints) run_plugins(ctx, pools, data);
    if (const auto* applied = ctx.world.try_get<data::dynamics::DynamicsData>()) add_applied(*applied, data);
  });
}

}  // namespace tarvensim_core::pipeline::explicit_force
