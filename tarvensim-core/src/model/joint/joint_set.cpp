/*
 * Derives the lengths of the position and velocity vectors from the joint list, and checks a
 * position vector against that layout before its quaternions are used.
 */
#include "tarvensim_core/model/joint/joint_set.hpp"

#include <cmath>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"

namespace tarvensim_core::model::joint {

std::string InvalidDofPos::message() const {
  return fmt::format("The dof pos at index {} is invalid: {}, it should be a normalized quaternion.", index,
                     tarven_utils::text::debug(std::span<const float>(values)));
}

// Only the last joint is read, so joints must be stored in the order of their offsets: a last
// joint starting at 7 with 4 coordinates gives 11.
std::uint64_t JointSet::num_dof_pos() const {
  return joints.empty() ? 0 : joints.back().dof_pos_start + joints.back().pos_count();
}

std::uint64_t JointSet::num_dof_vel() const {
  return joints.empty() ? 0 : joints.back().dof_vel_start + joints.back().vel_count();
}

// A wrong length is a fault, while a bad quaternion is returned as an error naming the first
// offending joint. The length check also keeps the reads below within the span.
std::expected<void, InvalidDofPos> JointSet::valid_dof_pos(std::span<const float> dof_pos) const {
  if (dof_pos.size() != num_dof_pos()) {
    tarven_utils::fault(fmt::format("dof pos has {} values, but the joints have {} position coordinates",
                                    dof_pos.size(), num_dof_pos()));
  }
  for (std::uint64_t j = 0; j < joints.size(); ++j) {
    const LowJoint& joint = joints[j];
    if (joint.kind != LowJointKind::Spherical) continue;
    const std::uint64_t s = joint.dof_pos_start;
    const std::array<float, 4> q{dof_pos[s], dof_pos[s + 1], dof_pos[s + 2], dof_pos[s + 3]};
    const float norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // A NaN norm fails the finiteness test; |m − 1| > 1e-4 refuses the rest.
    if (!std::isfinite(norm) || std::abs(norm - 1.0f) > 1e-4f) return std::unexpected(InvalidDofPos{s, q, j});
  }
  return {};
}

}  // namespace tarvensim_core::model::joint
