/*
 * Picks one joint's run of motion axes out of the list shared by the joints, faulting when the run
 * does not fit.
 */
#include "tarvensim_core/model/joint/dof_axis_set.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::model::joint {

velkora_math::spatial::subspace_axes::SubspaceAxesView DofAxisSet::joint_axes(const LowJoint& joint) const {
  const std::uint64_t count = joint.vel_count();
  // Testing the start first keeps the unsigned subtraction from wrapping, and comparing with the
  // remainder avoids a start + count that overflows.
  if (joint.dof_vel_start > axes.size() || count > axes.size() - joint.dof_vel_start) {
    tarven_utils::fault(fmt::format("dof axes {}..{} out of range ({})", joint.dof_vel_start,
                                    joint.dof_vel_start + count, axes.size()));
  }
  return velkora_math::spatial::subspace_axes::SubspaceAxesView(axes).subspan(joint.dof_vel_start, count);
}

}  // namespace tarvensim_core::model::joint
