#include "motion_planner/scene_snapshot.hpp"

#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"

namespace motion_planner::scene_snapshot {

std::atomic<std::uint64_t> NEXT_SNAPSHOT_UID{1};

PlanningSceneSnapshot PlanningSceneSnapshot::from_data(const tarvensim_core::model::Model& model,
                                                       const tarvensim_core::data::InstanceState& data) {
  const auto& scene = model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  const auto* globals = data.try_get<tarvensim_core::data::kinematics::GlobalTransforms>();
  PlanningSceneSnapshot snapshot;
  snapshot.mocap_poses.reserve(scene.mocaps.size());
  for (std::uint64_t i = 0; i < scene.mocaps.size(); ++i) {
    snapshot.mocap_poses.push_back(globals ? tarven_utils::at_checked(globals->transforms, scene.links.size() + i)
                                           : scene.mocaps[i].pose);
  }
  snapshot.uid = NEXT_SNAPSHOT_UID.fetch_add(1);
  snapshot.dof_positions = data.get<tarvensim_core::data::kinematics::DofKinematics>().dof_pos;
  return snapshot;
}

}  // namespace motion_planner::scene_snapshot
