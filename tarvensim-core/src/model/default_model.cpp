#include <memory>

#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/pipeline/constraints/joint/frictionloss/build_joint_friction.hpp"
#include "tarvensim_core/pipeline/constraints/joint/limit/build_joint_pos_limit_constraints.hpp"
#include "tarvensim_core/pipeline/constraints/joint/limit/build_joint_pos_limit_forces.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_core/pipeline/constraints/report/constraints_report_model.hpp"
#include "tarvensim_core/pipeline/explicit_force/build_joint_spring_forces.hpp"
#include "tarvensim_core/pipeline/explicit_force/explicit_force_plugin_set.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/build_joint_damping.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_force_plugin.hpp"

namespace tarvensim_core::model {

namespace {

using namespace pipeline;

/// Joint friction loss, then joint position limits: the joint rows come first,
/// before the rows of every feature's plug-in.
constraints::plugin::ConstraintPluginSet joint_constraint_plugins() {
  constraints::plugin::ConstraintPluginSet set;
  set.register_plugin(std::make_unique<constraints::joint::frictionloss::BuildJointFriction>());
  set.register_plugin(std::make_unique<constraints::joint::limit::BuildJointPosLimitConstraints>());
  return set;
}

/// Joint springs, then the spring-like joint-limit forces.
explicit_force::ExplicitForcePluginSet joint_explicit_force_plugins() {
  explicit_force::ExplicitForcePluginSet set;
  set.register_plugin(std::make_unique<explicit_force::BuildJointSpringForces>());
  set.register_plugin(std::make_unique<constraints::joint::limit::BuildJointPosLimitForces>());
  return set;
}

implicit_damping_force::ImplicitDampingForcePluginSet joint_damping_plugins() {
  implicit_damping_force::ImplicitDampingForcePluginSet set;
  set.register_plugin(std::make_unique<implicit_damping_force::BuildJointDamping>());
  return set;
}

}  // namespace

// The identity, then the joint-level behaviour every model starts with, each
// module added with `add_module` (so each draws a new uid): a new model of a
// fresh process ends with uid 6.
Model Model::default_model() {
  Model model;
  // The drawn uid is replaced at once by the renewal inside `add_module`.
  model.add_module(ModelUid::draw());
  model.add_module(joint_constraint_plugins());
  model.add_module(joint_explicit_force_plugins());
  model.add_module(joint_damping_plugins());
  model.add_module(constraints::ConstraintsReportModel{});
  return model;
}

}  // namespace tarvensim_core::model
