#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/algorithm/joint_motion.hpp"
#include "tarvensim_ik/utils.hpp"

namespace tarvensim_ik::utils {

IkForwardKinematicsResult ik_forward_kinematics(const tarvensim_core::model::scene::LowPhyScene& scene,
                                                const tarvensim_hl::model::chain::LinkChain& chain,
                                                std::span<const float> dof_pos, const PluckerTransform& base,
                                                Pools& pools) {
  using tarven_utils::mem::object::ObjectPools;
  IkForwardKinematicsResult result{
      ObjectPools::take_sized<std::vector<PluckerTransform>>(pools, chain.low_links.size()),
      ObjectPools::take<std::vector<float>>(pools)};
  std::vector<PluckerTransform>& frames = *result.transforms;
  std::vector<float>& jacobian = *result.jacobian;
  if (!frames.empty()) frames[0] = base;

  std::size_t offset = 0;
  for (std::size_t k = 0; k < chain.low_links.size(); ++k) {
    const auto& link = tarven_utils::at_checked(scene.links, chain.low_links[k]);
    const tarvensim_core::model::joint::LowJoint& joint = tarven_utils::at_checked(scene.joints.joints, link.joint);
    const std::size_t count = joint.pos_count();
    if (offset + count > dof_pos.size()) {
      tarven_utils::fault(fmt::format("range end index {} out of range for slice of length {}", offset + count,
                                      dof_pos.size()));
    }
    const PluckerTransform relative = tarvensim_core::algorithm::forward_kinematics::joint_transform(joint, dof_pos.subspan(offset, count)) * link.joint_frame;
    const PluckerTransform& parent = k == 0 ? base : frames[k - 1];
    frames[k] = relative * parent;

    const Eigen::Matrix3f rotation = frames[k].rotation.transpose();
    const Eigen::Vector3f origin = frames[k].translation;
    for (std::uint64_t d = joint.dof_vel_start; d < joint.dof_vel_start + joint.vel_count(); ++d) {
      const auto& axis = tarven_utils::at_checked(scene.dof_axes.axes, d);
      const Eigen::Vector3f w = rotation * axis.angular();
      const Eigen::Vector3f v = rotation * axis.linear() + origin.cross(w);
      jacobian.insert(jacobian.end(), {w.x(), w.y(), w.z(), v.x(), v.y(), v.z()});
    }
    offset += count;
  }
  return result;
}

Pose pose_of(const PluckerTransform& frame) {
  return {Eigen::Quaternionf(Eigen::Matrix3f(frame.rotation.transpose())), frame.translation};
}

}  // namespace tarvensim_ik::utils
