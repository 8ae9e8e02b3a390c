#include "velkora_usd_scene/transform/usd_transform.hpp"

#include <cmath>

#include <Eigen/Geometry>

namespace velkora_usd_scene::transform {
namespace {

constexpr double kLengthTolerance = 1e-10;
constexpr double kShearTolerance = 1e-6;

MessageError cannot_decompose(const char* what) {
  return MessageError{std::string("cannot decompose ") + what + " USD transform"};
}

/// The quaternion (w, x, y, z) of the rotation whose rows, as row vectors, are r0, r1, r2;
/// the branch on the largest diagonal term keeps the divisor away from zero.
std::array<double, 4> rotation_of_rows(const Eigen::Vector3d& r0, const Eigen::Vector3d& r1,
                                       const Eigen::Vector3d& r2) {
  double w, x, y, z;
  double trace = r0.x() + r1.y() + r2.z();
  if (trace > 0.0) {
    w = std::sqrt(trace + 1.0) / 2.0;
    x = (r1.z() - r2.y()) / (4.0 * w);
    y = (r2.x() - r0.z()) / (4.0 * w);
    z = (r0.y() - r1.x()) / (4.0 * w);
  } else if (r0.x() > r1.y() && r0.x() > r2.z()) {
    x = std::sqrt(1.0 + r0.x() - r1.y() - r2.z()) / 2.0;
    w = (r1.z() - r2.y()) / (4.0 * x);
    y = (r1.x() + r0.y()) / (4.0 * x);
    z = (r2.x() + r0.z()) / (4.0 * x);
  } else if (r1.y() > r2.z()) {
    y = std::sqrt(1.0 + r1.y() - r0.x() - r2.z()) / 2.0;
    w = (r2.x() - r0.z()) / (4.0 * y);
    x = (r1.x() + r0.y()) / (4.0 * y);
    z = (r1.z() + r2.y()) / (4.0 * y);
  } else {
    z = std::sqrt(1.0 + r2.z() - r0.x() - r1.y()) / 2.0;
    w = (r0.y() - r1.x()) / (4.0 * z);
    x = (r2.x() + r0.z()) / (4.0 * z);
    y = (r1.z() + r2.y()) / (4.0 * z);
  }
  double norm = std::sqrt(w * w + x * x + y * y + z * z);
  double sign = w < 0.0 ? -1.0 : 1.0;
  return {sign * w / norm, sign * x / norm, sign * y / norm, sign * z / norm};
}

}  // namespace

std::expected<TransformParts, MessageError> UsdTransform::decompose() const {
  if (!matrix.allFinite()) return std::unexpected(cannot_decompose("non-finite"));
  const Matrix4& m = matrix;
  if (std::abs(m(0, 3)) > kLengthTolerance || std::abs(m(1, 3)) > kLengthTolerance ||
      std::abs(m(2, 3)) > kLengthTolerance || std::abs(m(3, 3) - 1.0) > kLengthTolerance)
    return std::unexpected(cannot_decompose("non-affine"));

  Eigen::Vector3d r0 = m.block<1, 3>(0, 0).transpose();
  Eigen::Vector3d r1 = m.block<1, 3>(1, 0).transpose();
  Eigen::Vector3d r2 = m.block<1, 3>(2, 0).transpose();
  Eigen::Vector3d scale(r0.norm(), r1.norm(), r2.norm());
  if (scale.minCoeff() <= kLengthTolerance) return std::unexpected(cannot_decompose("singular"));
  r0 /= scale.x();
  r1 /= scale.y();
  r2 /= scale.z();
  if (std::abs(r0.dot(r1)) > kShearTolerance || std::abs(r0.dot(r2)) > kShearTolerance ||
      std::abs(r1.dot(r2)) > kShearTolerance)
    return std::unexpected(cannot_decompose("sheared"));

  // A left-handed frame is a mirror along x.
  double handedness = r0.dot(r1.cross(r2));
  if (handedness < 0.0) {
    scale.x() = -scale.x();
    r0 = -r0;
  }
  if (std::abs(handedness) <= kLengthTolerance) return std::unexpected(cannot_decompose("singular"));

  return TransformParts{m.block<1, 3>(3, 0).transpose(), rotation_of_rows(r0, r1, r2), scale};
}

}  // namespace velkora_usd_scene::transform
