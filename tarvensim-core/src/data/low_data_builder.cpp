#include "tarvensim_core/data/low_data_builder.hpp"

#include "tarvensim_core/data/dynamics/dynamics_data.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/constraints/joint/frictionloss/friction_loss_lambdas.hpp"
#include "tarvensim_core/pipeline/constraints/joint/limit/joint_limit_data.hpp"

namespace tarvensim_core::data {

namespace {

using pipeline::constraints::joint::JointConstraintState;

kinematics::DofKinematics initial_dof_kinematics(const model::scene::LowPhyScene& scene) {
  kinematics::DofKinematics dofs;
  dofs.dof_pos = kinematics::DofKinematics::get_init_dof_pos(scene.joints);
  dofs.dof_vel = kinematics::DofKinematics::get_init_dof_vel(scene.joints);
  dofs.dof_acc = kinematics::DofKinematics::get_init_dof_vel(scene.joints);
  return dofs;
}

pipeline::constraints::joint::frictionloss::FrictionLossLambdas friction_loss_states(
    const model::scene::LowPhyScene& scene) {
  pipeline::constraints::joint::frictionloss::FrictionLossLambdas lambdas;
  lambdas.states.assign(scene.num_dof_vel, JointConstraintState{});
  return lambdas;
}

pipeline::constraints::joint::limit::JointLimitData joint_limit_states(const model::scene::LowPhyScene& scene) {
  pipeline::constraints::joint::limit::JointLimitData limits;
  limits.dof_limit_states.assign(scene.dof_constraints.dof_limits.size(), JointConstraintState{});
  limits.spherical_limit_states.assign(scene.dof_constraints.spherical_limits.size(), JointConstraintState{});
  return limits;
}

}  // namespace

InstanceState build_instance_state(const model::Model& model) {
  const auto& scene = model.store().get<model::scene::LowPhyScene>();
  const std::uint64_t link_count = scene.links.size();

  InstanceState world;
  world.insert(kinematics::GlobalTransforms(scene));
  world.insert(kinematics::LinkKinematics(link_count));
  world.insert(initial_dof_kinematics(scene));
  world.insert(dynamics::DynamicsData(link_count, scene.num_dof_vel));
  world.insert(friction_loss_states(scene));
  world.insert(joint_limit_states(scene));

  // The records the model's modules ask for; a later one replaces an earlier one
  // of the same type.
  for (const plugin::Module& module : model.store().iter()) {
    for (std::unique_ptr<plugin::AnyData>& record : module.on_require_data_plugins(model)) {
      world.insert_boxed(std::move(record));
    }
  }
  return world;
}

}  // namespace tarvensim_core::data
