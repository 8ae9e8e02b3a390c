/*
 * Connects the simulation pipeline to the force handlers registered per target kind. Each stage
 * walks the model's groups, looks up the handler of the group's kind and passes it a view of the
 * group, so a new target kind needs a handler but no change here. Explicit forces, implicit
 * damping and mass grouping are separate stages over the same groups.
 */
#include "tarvensim_actuator/low/pipeline/actuator_plugins.hpp"

#include "tarven_log/log.hpp"
#include "tarvensim_actuator/low/model/low_actuator_model.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_actuator::low::pipeline {

namespace {

using tarvensim_core::query::query;

const model::LowActuatorModel& actuator_model(const tarvensim_core::model::Model& model) {
  return query<const model::LowActuatorModel&>(model.store());
}

model::GroupView view_of(const model::LowActuatorModel& low, const model::ActuatorGroup& group) {
  // Only the force list is passed on. Actuators in the constraint list do not reach these handlers
  // through the view and are solved as rows instead.
  return {group.force_list, low.low_actuators};
}

/// Hands every group with a handler to `call`; a group without one is skipped, with
/// a warning when `warn` is set.
template <class Call>
void for_each_group(const model::LowActuatorModel& low, bool warn, Call&& call) {
  for (const auto& [kind, group] : low.groups) {
    const model::BuildActuatorForce* handler = low.handler(kind);
    // A group can exist without a handler, and its actuators then produce no force or damping
    // here, while the other groups still run.
    if (!handler) {
      if (warn) {
        TARVEN_LOG_WARN("tarvensim_actuator::low::pipeline", "No runtime handler found for actuator group {}",
                        tarvensim_core::anyset::debug(kind));
      }
      continue;
    }
    call(*handler, view_of(low, group));
  }
}

}  // namespace

bool BuildExplicitActuatorForces::is_active(const tarvensim_core::model::Model& model) const {
  return model::actuates_any_group(actuator_model(model));
}

void BuildExplicitActuatorForces::build_explicit_forces(
    const tarvensim_core::pipeline::explicit_force::ExplicitForceContext& ctx) const {
  // Stays silent about a group without a handler; the damping and mass group stages log that
  // warning.
  for_each_group(actuator_model(ctx.model), false, [&](const model::BuildActuatorForce& handler,
                                                       const model::GroupView& group) {
    handler.build_explicit_forces(group, ctx);
  });
}

bool BuildImplicitActuatorDamping::is_active(const tarvensim_core::model::Model& model) const {
  return model::actuates_any_group(actuator_model(model));
}

void BuildImplicitActuatorDamping::build_implicit_damping_forces(
    tarvensim_core::pipeline::implicit_damping_force::ImplicitDampingContext& ctx) const {
  for_each_group(actuator_model(ctx.model), true, [&](const model::BuildActuatorForce& handler,
                                                      const model::GroupView& group) {
    handler.build_implicit_damping_forces(group, ctx);
  });
}

// Has to cover the same groups as the damping stage, since a damper can couple articulations that
// would otherwise be handled apart.
void BuildImplicitActuatorDamping::build_effective_mass_group(tarvensim_core::pipeline::union_::UnionContext& ctx) const {
  for_each_group(actuator_model(ctx.model), true, [&](const model::BuildActuatorForce& handler,
                                                      const model::GroupView& group) {
    handler.build_effective_mass_group(group, ctx);
  });
}

}  // namespace tarvensim_actuator::low::pipeline
