#include "tarvensim_ik/model.hpp"

#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"

namespace tarvensim_ik::model {

SolveFrames solve_frames(const tarvensim_hl::model::chain::LinkChainRef& chain, const utils::PluckerTransform& base) {
  const auto& apparent = chain.viewer.apparent();
  if (chain.chain.links.empty()) tarven_utils::fault("Empty chain");
  SolveFrames frames{utils::Pose{}, base};

  const auto& end_map = tarven_utils::at_checked(apparent.low_link_maps, chain.chain.links.back());
  if (end_map.offset) frames.end_effector_offset = utils::pose_of(*end_map.offset);
  if (chain.chain.end_effector_offset) frames.end_effector_offset = frames.end_effector_offset * *chain.chain.end_effector_offset;

  // A named parent's world frame is offset · carrying; the chain hangs from the carrying body.
  const auto parent = tarven_utils::at_checked(apparent.links, chain.chain.links.front()).parent;
  if (parent) {
    const auto& parent_map = tarven_utils::at_checked(apparent.low_link_maps, *parent);
    if (parent_map.offset) frames.base = parent_map.offset->inverse() * base;
  }
  return frames;
}

utils::Pose end_link_pose(const utils::IkForwardKinematicsResult& kinematics) {
  if (kinematics.transforms->empty()) tarven_utils::fault("Empty chain");
  return utils::pose_of(kinematics.transforms->back());
}

Eigen::Vector3f end_effector_point(const utils::Pose& end_link, const utils::Pose& end_effector_offset) {
  return end_link.apply(end_effector_offset.position);
}

}  // namespace tarvensim_ik::model
