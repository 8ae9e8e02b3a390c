#pragma once

#include <vector>

#include "tarvensim_core/model/joint/low_joint.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"
#include "velkora_math/spatial/subspace_axes.hpp"

namespace tarvensim_core::model::joint {

/// One motion-vector axis per degree of freedom, in degree-of-freedom order, each
/// in its joint's frame: the columns of the joints' motion subspaces S.
///   Hinge (a; 0)   Slide (0; a)   Spherical e₁, e₂, e₃ angular   Translation e₁, e₂, e₃ linear
struct DofAxisSet {
  std::vector<velkora_math::spatial::spatial_vec::SpatialVector<velkora_math::spatial::spatial_vec::Motion>> axes;

  /// The columns of `joint` (entries dof_vel_start … dof_vel_start + count − 1).
  velkora_math::spatial::subspace_axes::SubspaceAxesView joint_axes(const LowJoint& joint) const;
};

}  // namespace tarvensim_core::model::joint
