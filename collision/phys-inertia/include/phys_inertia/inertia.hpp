#pragma once

// Mass properties for a body of unit mass; callers multiply by the real mass.
//
// Inertia tensors follow I = ∫ (|r|² E − r rᵀ) dm, so products of inertia appear
// negated off the diagonal. Quaternions are unit, stored (x, y, z, w), and map
// local (principal) coordinates into the parent frame: p_parent = R(q) p_local.

#include <optional>

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace phys_inertia {

struct Inertia {
  /// Orientation of the principal axes in the shape frame; absent means identity.
  std::optional<Eigen::Quaternionf> principal_axes;
  /// Centre of mass in the shape frame; absent means the origin.
  std::optional<Eigen::Vector3f> center_of_mass;
  /// Diagonal of the tensor in the principal frame, for unit mass, in the order
  /// the diagonalisation produced them (not sorted).
  Eigen::Vector3f principal_moments = Eigen::Vector3f::Ones();

  /// The tensor about the centre of mass in the shape frame: R diag(moments) Rᵀ.
  Eigen::Matrix3f tensor() const;
};

/// The interface through which a shape reports its unit-mass inertia.
class ComputeInertia {
public:
  virtual ~ComputeInertia() = default;
  virtual Inertia compute_inertia() const = 0;
};

}  // namespace phys_inertia
