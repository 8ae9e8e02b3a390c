#include "tarvensim_core/pipeline/implicit_damping_force/joint_damper_rows.hpp"

#include "pipeline/constraints/island/island_lookup.hpp"

namespace tarvensim_core::pipeline::implicit_damping_force {

void JointDamperRows::gather(const model::scene::LowPhyScene& scene, std::span<const model::joint::LowJoint> joints,
                             std::span<const float> joint_dampings, std::uint64_t uid) {
  model_uid = 0;
  dofs.clear();
  dampings.clear();
  runs.clear();
  for (std::size_t j = 0; j < joints.size(); ++j) {
    const float damping = joint_dampings[j];
    if (!(damping > 0.0f)) continue;
    const std::uint64_t first_dof = joints[j].dof_vel_start;
    for (std::uint64_t d = 0; d < joints[j].vel_count(); ++d) {
      const std::uint64_t articulation = constraints::island::articulation_of_dof(scene, first_dof + d);
      if (runs.empty() || runs.back().articulation != articulation) runs.push_back({articulation, 0});
      dofs.push_back(first_dof + d);
      dampings.push_back(damping);
      runs.back().end = dofs.size();
    }
  }
  model_uid = uid;
}

}  // namespace tarvensim_core::pipeline::implicit_damping_force
