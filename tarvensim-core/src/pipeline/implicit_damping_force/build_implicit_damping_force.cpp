#include "tarvensim_core/pipeline/implicit_damping_force/build_implicit_damping_force.hpp"

#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/pipeline_data.hpp"
#include "tarvensim_core/pipeline/constraints/island/constraint_island_hierarchy.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_force_plugin.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

void BuildImplicitDampingForce::run(const StepContext& ctx) const {
  // The plug-ins see the world and the builder only, never the pipeline data, so
  // the two records are written where they are stored.
  auto& forces = ctx.pipeline_data.ensure<ImplicitDampingForces>();
  auto& mass_groups = ctx.pipeline_data.ensure<MassGroupToDampingForces>();
  const auto& plugins = query::query<const ImplicitDampingForcePluginSet&>(ctx.model.store());

  const auto& dof = query::query<const data::kinematics::DofKinematics&>(ctx.world);
  forces.reset(dof.dof_vel.size());

  const auto& scene = query::query<const model::scene::LowPhyScene&>(ctx.model.store());
  const auto& hierarchy = ctx.pipeline_data.data.get<constraints::island::ConstraintIslandHierarchy>();
  mass_groups.reset(hierarchy.groups.size());

  ImplicitDampingForceBuilder builder{scene, forces, mass_groups, hierarchy};
  ImplicitDampingContext plugin_ctx{ctx.model, ctx.world, builder};
  for (const auto& plugin : plugins.plugins) {
    if (plugin->is_active(ctx.model)) plugin->build_implicit_damping_forces(plugin_ctx);
  }
}

}  // namespace tarvensim_core::pipeline::implicit_damping_force
