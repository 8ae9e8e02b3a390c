#pragma once

#include <array>
#include <optional>
#include <span>
#include <utility>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "phys_inertia/inertia.hpp"
#include "phys_inertia/pose.hpp"

namespace phys_inertia {

/// Three corners; wound counter-clockwise seen from outside on a closed mesh.
using Triangle = std::array<Eigen::Vector3f, 3>;

/// One part of a compound body.
struct CompoundPart {
  /// Orientation of the part's principal axes in its own frame; absent = identity.
  std::optional<Eigen::Quaternionf> principal_axes;
  /// The mass `principal_moments` are given for.
  float reference_mass = 1.0f;
  /// In the part's own frame.
  Eigen::Vector3f center_of_mass = Eigen::Vector3f::Zero();
  /// Absolute moments for a body of mass `reference_mass`.
  Eigen::Vector3f principal_moments = Eigen::Vector3f::Zero();
  /// The part's frame in the compound frame.
  Pose pose;
  /// The part's mass; the moments are scaled by mass / reference_mass.
  float mass = 0.0f;
};

/// The tensor about the origin of the solid tetrahedron p0 p1 p2 p3 per unit volume
/// (unit mass). With S(a, b) = (1/20) Σᵢ Σⱼ aᵢ bⱼ (1 + δᵢⱼ) over the corners,
/// which is (1/V) ∫ a b dV:
///   I_xx = S(y,y) + S(z,z), I_yy = S(x,x) + S(z,z), I_zz = S(x,x) + S(y,y),
///   I_xy = −S(x,y), I_xz = −S(x,z), I_yz = −S(y,z).
Eigen::Matrix3f tetrahedron(const Eigen::Vector3f& p0, const Eigen::Vector3f& p1, const Eigen::Vector3f& p2,
                            const Eigen::Vector3f& p3);

/// Unit-mass inertia of the uniform solid bounded by the triangles, summed over the
/// signed tetrahedra (origin, a, b, c). A mesh wound inside out gives the same
/// result; signed volumes summing to exactly 0 give the all-zero Inertia.
Inertia mesh(std::span<const Triangle> triangles);

/// Unit-mass inertia and total mass of posed parts combined in the compound frame.
/// A zero-mass part is skipped, or, with `zero_mass_aborts`, makes the result the
/// all-zero Inertia with mass 0. No parts: moments (0.1, 0.1, 0.1) and mass 1.
std::pair<Inertia, float> compound(std::span<const CompoundPart> parts, bool zero_mass_aborts);

}  // namespace phys_inertia
