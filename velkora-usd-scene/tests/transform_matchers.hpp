#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "velkora_usd_scene/transform/usd_transform.hpp"

namespace velkora_usd_scene::testing {

using transform::Matrix4;

/// Row-vector matrix of column-vector rotations and offsets, built independently of the
/// code under test: p' = p · M with M = diag(scale) · Rᵀ · T.
inline Matrix4 affine(const Eigen::Matrix3d& rotation_column_form, const Eigen::Vector3d& translation,
                      const Eigen::Vector3d& scale = Eigen::Vector3d::Ones()) {
  Matrix4 m = Matrix4::Identity();
  m.block<3, 3>(0, 0) = scale.asDiagonal() * rotation_column_form.transpose();
  m.block<1, 3>(3, 0) = translation.transpose();
  return m;
}

inline ::testing::AssertionResult near_matrix(const Matrix4& actual, const Matrix4& expected, double tolerance = 1e-12) {
  if ((actual - expected).cwiseAbs().maxCoeff() <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n" << actual << "\nexpected\n" << expected;
}

/// A point as a row vector through a row-vector matrix.
inline Eigen::Vector3d transform_point(const Matrix4& m, const Eigen::Vector3d& p) {
  Eigen::RowVector4d row(p.x(), p.y(), p.z(), 1.0);
  Eigen::RowVector4d out = row * m;
  return out.head<3>().transpose();
}

}  // namespace velkora_usd_scene::testing
