#include <cmath>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/model/joint/calc_spherical.hpp"
#include "tarvensim_ik/utils.hpp"

namespace tarvensim_ik::utils {

namespace {

using tarvensim_core::model::joint::LowJoint;
using tarvensim_core::model::joint::LowJointKind;

/// Rodrigues' rotation by q about the unit axis a, R = cos q·I + sin q·[a]× + (1 − cos q)·a·aᵀ,
/// written entry by entry as the engine's own forward kinematics evaluates it; the
/// identity at exactly q = 0.
Eigen::Matrix3f hinge_rotation(const Eigen::Vector3f& a, float q) {
  if (q == 0.0f) return Eigen::Matrix3f::Identity();
  const float s = std::sin(q);
  const float c = std::cos(q);
  const float x = a.x(), y = a.y(), z = a.z();
  const float t = 1.0f - c;
  Eigen::Matrix3f r;
  r(0, 0) = x * x + c * (1.0f - x * x);
  r(1, 1) = y * y + c * (1.0f - y * y);
  r(2, 2) = z * z + c * (1.0f - z * z);
  r(0, 1) = t * x * y - s * z;
  r(1, 0) = t * x * y + s * z;
  r(0, 2) = t * x * z + s * y;
  r(2, 0) = t * x * z - s * y;
  r(1, 2) = t * y * z - s * x;
  r(2, 1) = t * y * z + s * x;
  return r;
}

}  // namespace

PluckerTransform joint_motion(const LowJoint& joint, std::span<const float> q) {
  switch (joint.kind) {
    case LowJointKind::Hinge:
      return {hinge_rotation(joint.axis, q[0]).transpose(), Eigen::Vector3f::Zero()};
    case LowJointKind::Slide:
      return {Eigen::Matrix3f::Identity(), q[0] * joint.axis};
    case LowJointKind::Spherical:
      // The quaternion (x, y, z, w) as stored, not normalised.
      return tarvensim_core::model::joint::calc_spherical(Eigen::Quaternionf(q[3], q[0], q[1], q[2]),
                                                          Eigen::Vector3f::Zero())
          .first;
    case LowJointKind::Translation:
      return {Eigen::Matrix3f::Identity(), Eigen::Vector3f(q[0], q[1], q[2])};
  }
  tarven_utils::fault(fmt::format("unknown joint kind {}", static_cast<int>(joint.kind)));
}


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
    const LowJoint& joint = tarven_utils::at_checked(scene.joints.joints, link.joint);
    const std::size_t count = joint.pos_count();
    if (offset + count > dof_pos.size()) {
      tarven_utils::fault(fmt::format("range end index {} out of range for slice of length {}", offset + count,
                                      dof_pos.size()));
    }
    const PluckerTransform relative = joint_motion(joint, dof_pos.subspan(offset, count)) * link.joint_frame;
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
