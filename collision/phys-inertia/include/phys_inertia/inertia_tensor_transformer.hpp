#pragma once

#include <Eigen/Core>

#include "phys_inertia/pose.hpp"

namespace phys_inertia {

/// A body's mass, centre of mass and inertia tensor about the origin of the frame
/// they are expressed in, for moving parts between frames and summing them.
struct InertiaTensorTransformer {
  Eigen::Vector3f center_of_mass = Eigen::Vector3f::Zero();
  /// About the frame origin, not the centre of mass.
  Eigen::Matrix3f tensor = Eigen::Matrix3f::Zero();
  float mass = 0.0f;

  /// Re-expresses this body in the parent frame of `pose` (rotation Q, translation t):
  ///   I ← R I Rᵀ, c ← R c; then, unless t = 0,
  ///   I ← I − m (|c|² E − c cᵀ) + m (|c + t|² E − (c + t)(c + t)ᵀ), c ← c + t
  /// (to the centre of mass, then out to the new origin).
  void transform(const Pose& pose);

  /// Merges `other`, expressed in the same frame: masses and tensors add, the centre
  /// is the mass-weighted mean.
  void add(const InertiaTensorTransformer& other);
};

}  // namespace phys_inertia
