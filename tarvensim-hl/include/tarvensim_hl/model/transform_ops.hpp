#pragma once

// Conversions between the engine's rigid transforms and poses, as the named views
// exchange them.
//
// A rigid transform is the engine's `PluckerTransform` (E maps outer coordinates to
// the local frame, r is the local origin in outer coordinates); as a map of points
// p ↦ R·p + t it has R = Eᵀ and t = r.

#include <optional>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "tarvensim_hl/model/pose.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_hl::model {

using velkora_math::spatial::transform::PluckerTransform;

/// The rotation matrix R as a quaternion. With trace τ = R00 + R11 + R22:
///   τ > 0:                 S = 2√(τ + 1), q = ((R21 − R12)/S, (R02 − R20)/S, (R10 − R01)/S, S/4);
///   R00 largest diagonal:  S = 2√(1 + R00 − R11 − R22), q = −(S/4, (R01 + R10)/S, (R02 + R20)/S, (R21 − R12)/S);
///   R11 larger than R22:   S = 2√(1 + R11 − R00 − R22), q = −((R01 + R10)/S, S/4, (R12 + R21)/S, (R02 − R20)/S);
///   otherwise:             S = 2√(1 + R22 − R00 − R11), q = −((R02 + R20)/S, (R12 + R21)/S, S/4, (R10 − R01)/S).
/// Outside the first case this is the negated textbook quaternion (the same rotation);
/// callers see exactly these signs.
Eigen::Quaternionf quaternion_from_rotation(const Eigen::Matrix3f& r);

/// The pose of a transform: (quaternion_from_rotation(Eᵀ), r).
Pose pose_from_transform(const PluckerTransform& transform);

/// The rotation matrix of (x, y, z, w) as given, not normalised:
///   R00 = w² + x² − y² − z², R01 = 2(xy − zw), R02 = 2(xz + yw),
///   R10 = 2(xy + zw), R11 = w² − x² + y² − z², R12 = 2(yz − xw),
///   R20 = 2(xz − yw), R21 = 2(yz + xw), R22 = w² − x² − y² + z².
Eigen::Matrix3f rotation_of(const Eigen::Quaternionf& q);

/// A frame given by `offset` in the frame of `outer`, in outer's outer coordinates:
/// R = R_outer·R_offset, t = t_outer + R_outer·t_offset (the engine's offset ∘ outer).
/// Without an offset, `outer` itself.
PluckerTransform place_in(const PluckerTransform& outer, const std::optional<PluckerTransform>& offset);

/// The local point p of a frame, in outer coordinates: R·p + t.
Eigen::Vector3f apply_to_point(const PluckerTransform& transform, const Eigen::Vector3f& p);

}  // namespace tarvensim_hl::model
