#include "motion_planner/collision_checker/collision_state.hpp"

#include <algorithm>

#include "tarvensim_core/algorithm/forward_kinematics.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"

namespace motion_planner::collision_checker {

ShapeSignature ShapeSignature::of(const context::PlanContext& context) {
  const auto& scene = context.scene();
  return {scene.num_dof_pos, scene.links.size(), scene.mocaps.size(), scene.colliders.size(), context.snapshot().uid};
}

void CollisionState::reset(const context::PlanContext& context) {
  const auto& scene = context.scene();
  const auto& snapshot = context.snapshot();
  signature = ShapeSignature::of(context);

  const std::uint64_t links = scene.links.size();
  link_kinematics = tarvensim_core::data::kinematics::LinkKinematics(links);
  working.transforms.assign(links + scene.mocaps.size(), {});
  positions.assign(snapshot.dof_positions.size(), 0.0f);

  candidates.clear();
  narrow_pairs.clear();
  workspace.reset();
  motion_scratch.clear();
  narrow_phase.clear();

  const std::size_t mocaps = std::min(snapshot.mocap_poses.size(), scene.mocaps.size());
  std::copy_n(snapshot.mocap_poses.begin(), mocaps, working.transforms.begin() + links);
  tarvensim_core::data::kinematics::DofKinematics dofs;
  dofs.dof_vel = tarvensim_core::data::kinematics::DofKinematics::get_init_dof_vel(scene.joints);
  dofs.dof_pos = snapshot.dof_positions;
  tarvensim_core::algorithm::forward_kinematics::forward_kinematics(scene, link_kinematics, working, dofs);

  base = working;
  positions = snapshot.dof_positions;
}

}  // namespace motion_planner::collision_checker
