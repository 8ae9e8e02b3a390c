#pragma once

#include <utility>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "velkora_math/spatial/spatial_vec.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::model::joint {

/// Joint transform and joint velocity of a spherical joint at quaternion q
/// (x, y, z, w, used as given, not normalised) and angular velocity ω:
///   E = R(q)ᵀ, column-major
///     [w²+x²−y²−z²,  2(xy+wz),     2(xz−wy)   ]
///     [2(xy−wz),     w²−x²+y²−z²,  2(yz+wx)   ]
///     [2(xz+wy),     2(yz−wx),     w²−x²−y²+z²]
///   r = 0,  v_J = (ω; 0).
/// A quaternion of norm s scales E by s².
std::pair<velkora_math::spatial::transform::PluckerTransform,
          velkora_math::spatial::spatial_vec::SpatialVector<velkora_math::spatial::spatial_vec::Motion>>
calc_spherical(const Eigen::Quaternionf& q, const Eigen::Vector3f& omega);

}  // namespace tarvensim_core::model::joint
