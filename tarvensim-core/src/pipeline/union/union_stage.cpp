#include "tarvensim_core/pipeline/union/union_stage.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/pipeline/constraints/constraint_data.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_force_plugin.hpp"
#include "tarvensim_core/pipeline/taken_record.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::union_ {

namespace {

using constraints::ConstraintData;
using constraints::island::ConstraintIslandHierarchy;
using constraints::island::HierarchicalKey;
using constraints::plugin::ConstraintPluginSet;
using implicit_damping_force::ImplicitDampingForcePluginSet;

/// Every active coupling plug-in unites what it couples.
void unite_coupled(UnionContext& ctx, const ConstraintPluginSet& constraint_plugins,
                   const ImplicitDampingForcePluginSet& damping_plugins) {
  const auto& options = query::query<const model::options::Options&>(ctx.model.store());
  if (!options.disable_constraints) {
    for (const auto& plugin : constraint_plugins.plugins) {
      if (plugin->is_active(ctx.model)) plugin->build_constraint_island(ctx);
    }
  }
  if (!options.disable_damping) {
    for (const auto& plugin : damping_plugins.plugins) {
      if (plugin->is_active(ctx.model)) plugin->build_effective_mass_group(ctx);
    }
  }
}

/// (island root, group root, index) of every articulation, sorted.
void collect_keys(ConstraintData& data, std::vector<HierarchicalKey>& keys) {
  keys.clear();
  keys.reserve(data.num_articulations);
  for (std::uint64_t i = 0; i < data.num_articulations; ++i) {
    const auto a = static_cast<std::uint32_t>(i);
    keys.push_back({data.island_forest.find(a), data.group_forest.find(a), a});
  }
  // One key (a world of one articulation) is sorted already; the sort's call is not.
  if (keys.size() > 1) std::sort(keys.begin(), keys.end());
}

}  // namespace

void UnionStage::run_with_mems(const StepContext& ctx, tarven_utils::mem::object::ObjectPoolsCell&) const {
  const auto& scene = query::query<const model::scene::LowPhyScene&>(ctx.model.store());
  ConstraintData& data = ctx.pipeline_data.ensure<ConstraintData>();
  auto& hierarchy = ctx.pipeline_data.ensure<ConstraintIslandHierarchy>();

  const std::uint64_t n = scene.articulations.articulations.size();
  data.num_articulations = n;
  data.island_forest.reset(n);
  data.group_forest.reset(n);

  // With at most one articulation every union joins it to itself: the forests stay as
  // reset whatever the plug-ins couple, so neither they nor their sets are asked (and
  // the forests need not leave the pipeline data for them).
  if (n > 1) {
    const auto& [constraint_plugins, damping_plugins] =
        query::query<const ConstraintPluginSet&, const ImplicitDampingForcePluginSet&>(ctx.model.store());
    const TakenRecord<ConstraintData> taken(ctx.pipeline_data);
    UnionContext union_ctx{ctx.model, ctx.world, ctx.pipeline_data, *taken};
    unite_coupled(union_ctx, constraint_plugins, damping_plugins);
  }

  collect_keys(data, data.union_keys);
  hierarchy.rebuild(ctx.model, data.union_keys);
}

}  // namespace tarvensim_core::pipeline::union_
