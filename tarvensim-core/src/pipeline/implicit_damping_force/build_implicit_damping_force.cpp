#include "tarvensim_core/pipeline/implicit_damping_force/build_implicit_damping_force.hpp"

#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_force_plugin.hpp"
#include "tarvensim_core/pipeline/taken_record.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

void BuildImplicitDampingForce::run(StepContext ctx) const {
  ctx.pipeline_data.ensure<ImplicitDampingForces>();
  ctx.pipeline_data.ensure<MassGroupToDampingForces>();
  const auto& plugins = query::query<const ImplicitDampingForcePluginSet&>(ctx.model.store());

  const TakenRecord<ImplicitDampingForces> forces(ctx.pipeline_data);
  const auto& dof = query::query<const data::kinematics::DofKinematics&>(ctx.world);
  forces->reset(dof.dof_vel.size());

  const TakenRecord<MassGroupToDampingForces> mass_groups(ctx.pipeline_data);
  const auto& scene = query::query<const model::scene::LowPhyScene&>(ctx.model.store());
  const auto& hierarchy = ctx.pipeline_data.data.get<constraints::island::ConstraintIslandHierarchy>();
  mass_groups->reset(hierarchy.groups.size());

  ImplicitDampingForceBuilder builder{scene, *forces, *mass_groups, hierarchy};
  ImplicitDampingContext plugin_ctx{ctx.model, ctx.world, builder};
  for (const auto& plugin : plugins.plugins) {
    if (plugin->is_active(ctx.model)) plugin->build_implicit_damping_forces(plugin_ctx);
  }
}

}  // namespace tarvensim_core::pipeline::implicit_damping_force
