#include <cmath>

#include "tarvensim_ik/utils.hpp"

namespace tarvensim_ik::utils {

Eigen::Vector3f rotation_error(const Eigen::Quaternionf& a, const Eigen::Quaternionf& b) {
  const Eigen::Quaternionf d = a * b.conjugate();
  // q and −q are one rotation: fold to the short way round.
  const Eigen::Vector3f v = d.w() < 0.0f ? Eigen::Vector3f(-d.vec()) : Eigen::Vector3f(d.vec());
  const float squared = v.squaredNorm();
  if (!(squared > 0.0f)) return Eigen::Vector3f::Zero();
  const float length = std::sqrt(squared);
  return v / length * (2.0f * std::atan2(length, std::abs(d.w())));
}

Vector6 compute_error(const Pose& a, const Pose& b) {
  Vector6 error;
  error << rotation_error(a.rotation, b.rotation), a.position - b.position;
  return error;
}

Vector6 compute_target_error(const IkTarget& target, const Pose& end_link_pose, const Pose& end_effector_offset) {
  const Pose frame = end_link_pose * end_effector_offset;
  Vector6 error;
  error.head<3>() =
      target.has_orientation ? rotation_error(target.orientation, frame.rotation) : Eigen::Vector3f::Zero();
  error.tail<3>() = target.position - frame.position;
  return error;
}

}  // namespace tarvensim_ik::utils
