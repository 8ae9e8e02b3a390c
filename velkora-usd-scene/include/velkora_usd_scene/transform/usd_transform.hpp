#pragma once

// A prim's transform in the convention of USD geometry: a point is a row vector
// multiplied on the left (p' = p · M), the translation sits in the fourth row, and the
// product A · B applies A first.

#include <array>
#include <expected>

#include <Eigen/Core>

#include "velkora_usd_scene/message_error.hpp"

namespace velkora_usd_scene::transform {

using Matrix4 = Eigen::Matrix<double, 4, 4, Eigen::RowMajor>;

/// Translation, rotation and scale of an affine transform without shear.
struct TransformParts {
  Eigen::Vector3d translation;
  /// Unit quaternion (w, x, y, z) with w ≥ 0.
  std::array<double, 4> rotation_wxyz;
  /// A mirror shows as a negative x scale.
  Eigen::Vector3d scale;
};

struct UsdTransform {
  Matrix4 matrix = Matrix4::Identity();

  /// Splits diag(scale) · R · T back into its parts.
  std::expected<TransformParts, MessageError> decompose() const;
};

}  // namespace velkora_usd_scene::transform
