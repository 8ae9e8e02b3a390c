#include "tarven_render/transform/world_poses.hpp"

#include "tarvensim/plugins/camera/camera_model.hpp"

namespace tarven_render::transform {

void append_link_poses(const tarvensim_hl::model::SceneTreeViewer& viewer,
                       const tarvensim_core::data::InstanceState& world, std::vector<PoseRecord>& poses) {
  const std::size_t links = viewer.apparent().links.size();
  poses.reserve(poses.size() + links);
  // The view's pose takes the quaternion of Eᵀ with the signs that make it, branch for
  // branch, the conjugate of the trace-first quaternion of E.
  for (std::size_t i = 0; i < links; ++i) poses.push_back(pose_record(viewer.link(i).get_pose(world)));
}

std::vector<PoseRecord> get_camera_poses(std::span<const tarvensim_core::data::InstanceState* const> worlds) {
  std::vector<PoseRecord> poses;
  for (const tarvensim_core::data::InstanceState* world : worlds)
    for (const tarvensim_hl::model::Pose& pose : world->get<tarvensim::plugins::camera::CameraData>().poses)
      poses.push_back(pose_record(pose));
  return poses;
}

}  // namespace tarven_render::transform
