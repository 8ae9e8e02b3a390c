/*
 * Reduces a spherical joint's quaternion and angular velocity to an angle, an axis and the speed
 * about that axis, so a cone limit can be treated as a scalar one.
 */
#include "tarvensim_core/pipeline/constraints/joint/limit/limit_rules.hpp"

#include <cmath>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::pipeline::constraints::joint::limit {

namespace {

void check_range(std::uint64_t start, std::uint64_t count, std::size_t size, const char* what) {
  // The start is tested first because size - start would wrap if it were larger. Start 5 and count
  // 3 in size 7 fault, since 3 > 2.
  if (start > size || count > size - start) {
    tarven_utils::fault(fmt::format("{} {}..{} out of range ({})", what, start, start + count, size));
  }
}

}  // namespace

SphericalPose get_spherical_pos_vel(std::span<const float> positions, std::span<const float> velocities,
                                    std::uint64_t dof_vel_index, std::uint64_t dof_pos_index) {
  check_range(dof_pos_index, 4, positions.size(), "positions");
  check_range(dof_vel_index, 3, velocities.size(), "velocities");
  Eigen::Vector3f xyz(positions[dof_pos_index], positions[dof_pos_index + 1], positions[dof_pos_index + 2]);
  const float w = positions[dof_pos_index + 3];
  // A quaternion and its negative are the same rotation; taking the one with w >= 0 keeps the
  // angle at most pi.
  if (w < 0.0f) xyz = -xyz;
  const float squared = xyz.x() * xyz.x() + xyz.y() * xyz.y() + xyz.z() * xyz.z();
  // The negated test also catches NaN, and it keeps the division by length below from dividing by
  // zero.
  if (!(squared > 0.0f)) return {};
  const float length = std::sqrt(squared);
  const Eigen::Vector3f omega(velocities[dof_vel_index], velocities[dof_vel_index + 1], velocities[dof_vel_index + 2]);
  SphericalPose pose;
  pose.valid = true;
  pose.angle = 2.0f * std::atan2(length, std::fabs(w));
  pose.axis = xyz / length;
  pose.axial_velocity = omega.dot(pose.axis);
  return pose;
}

}  // namespace tarvensim_core::pipeline::constraints::joint::limit
