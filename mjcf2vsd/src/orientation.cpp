/*
 * Converts the different ways MJCF can write an orientation into one unit quaternion.
 * OrientationCompiler::compile picks the form that is present and hands it to the matching helper,
 * which normalises its input. Angles are read as degrees or radians according to the compile
 * options. Input without a usable direction is an error for quat, axisangle and xyaxes, whereas
 * rotation_from_z answers a zero vector with the identity.
 */
#include "mjcf2vsd/common.hpp"

#include <velkora_math/unit_quat.hpp>

#include <cmath>

namespace mjcf2vsd::common {

namespace {

using context::CompileOptions;

// (x, y, z, w) = (1, 0, 0, cos(π/2) in single precision): the half turn about x.
Eigen::Quaternionf half_turn_about_x() { return Eigen::Quaternionf(-4.371139e-8f, 1.0f, 0.0f, 0.0f); }

float to_radians(float angle, const CompileOptions& options) {
  return options.angle == context::Angle::degree ? angle * DEG_TO_RAD : angle;
}

LoadError degenerate(std::string_view what, std::string_view info) {
  return compile_error(std::string(what) + " " + std::string(info));
}

Result<Eigen::Quaternionf> from_quat(const std::array<float, 4>& wxyz, std::string_view info) {
  // Eigen's constructor takes w first, as MJCF writes it, although coeffs() stores x, y, z, w.
  Eigen::Quaternionf q(wxyz[0], wxyz[1], wxyz[2], wxyz[3]);
  const float norm = q.norm();
  // Written as a negation so that a NaN norm is refused together with zero.
  if (!(norm > 0.0f)) return std::unexpected(degenerate("quat must not have zero length", info));
  q.coeffs() /= norm;
  return q;
}

Eigen::Quaternionf from_euler(const std::array<float, 3>& angles, const CompileOptions& options) {
  // EulerSeq and EulerOrder list the six sequences in the same order.
  const auto order = static_cast<velkora_math::EulerOrder>(options.euler_seq);
  // The angles keep their written order; the sequence alone decides which axis each one turns
  // about.
  return velkora_math::UnitQuatExt::from_euler(order, to_radians(angles[0], options), to_radians(angles[1], options),
                                               to_radians(angles[2], options));
}

// q = (axis/|axis|·sin(θ/2), cos(θ/2)).
Result<Eigen::Quaternionf> from_axis_angle(const std::array<float, 4>& axis_angle, const CompileOptions& options,
                                           std::string_view info) {
  Eigen::Vector3f axis(axis_angle[0], axis_angle[1], axis_angle[2]);
  const float length = axis.norm();
  if (!(length > 0.0f)) return std::unexpected(degenerate("axisangle must not have a zero-length axis", info));
  axis /= length;
  // A quaternion holds half the angle: 90 degrees about z gives π/4, hence (x, y, z, w) ≈ (0, 0,
  // 0.707, 0.707).
  const float half = to_radians(axis_angle[3], options) / 2.0f;
  const float s = std::sin(half);
  return Eigen::Quaternionf(std::cos(half), axis.x() * s, axis.y() * s, axis.z() * s);
}

// Gram–Schmidt: X = x/|x|, Y = (y − (y·X)X)/|…|, Z = X × Y; the rotation has columns X, Y, Z.
Result<Eigen::Quaternionf> from_xy_axes(const std::array<float, 6>& axes, std::string_view info) {
  Eigen::Vector3f x(axes[0], axes[1], axes[2]);
  const Eigen::Vector3f y_written(axes[3], axes[4], axes[5]);
  const float x_length = x.norm();
  if (!(x_length > 0.0f)) return std::unexpected(degenerate("xyaxes must not have a zero-length x axis", info));
  x /= x_length;
  // Removes the part of y along x, so y need not be written at a right angle. With x = (1, 0, 0)
  // and y = (1, 1, 0), what is left is (0, 1, 0). This relies on x already having unit length.
  Eigen::Vector3f y = y_written - y_written.dot(x) * x;
  // A zero y has length 0 here and fails the strict comparison below, so it is refused like a
  // parallel one.
  const float y_length = y.norm();
  // What survives the projection of a y parallel to x is rounding noise, relative to |y|.
  if (!(y_length > 1e-6f * y_written.norm())) {
    return std::unexpected(degenerate("xyaxes must have a y axis that is not parallel to its x axis", info));
  }
  y /= y_length;
  // x and y are orthonormal by now, so the cross product completes a right-handed basis;
  // normalising only removes rounding error.
  const Eigen::Vector3f z = x.cross(y).normalized();
  Eigen::Matrix3f rotation;
  rotation.col(0) = x;
  rotation.col(1) = y;
  rotation.col(2) = z;
  return Eigen::Quaternionf(rotation).normalized();
}

}  // namespace

// Shortest arc from e_z to n = v/|v|: axis a = e_z × n = (−n_y, n_x, 0), cos = n_z.
Eigen::Quaternionf rotation_from_z(const Eigen::Vector3f& direction) {
  const float s = direction.squaredNorm();
  if (!(s > 0.0f)) return Eigen::Quaternionf::Identity();
  const Eigen::Vector3f n = direction / std::sqrt(s);
  const Eigen::Vector3f a(-n.y(), n.x(), 0.0f);
  const float cz = n.z();
  const float a_squared = a.squaredNorm();
  // Below this limit, n is so close to the z axis that the direction of `a` is mostly rounding
  // noise, and dividing by its length would give an arbitrary axis.
  if (a_squared > 1.4210855e-14f) {  // 2^-46
    // Rounding can bring cz to ±1 or slightly beyond even here, and acos returns NaN outside [-1,
    // 1].
    if (cz <= -1.0f) return half_turn_about_x();
    if (cz >= 1.0f) return Eigen::Quaternionf::Identity();
    // For direction (1, 0, 0), a = (0, 1, 0) and cz = 0, so h = π/4 and the result is a quarter
    // turn about y, which takes z to x.
    const float h = std::acos(cz) / 2.0f;
    const Eigen::Vector3f v = a / std::sqrt(a_squared) * std::sin(h);
    return Eigen::Quaternionf(std::cos(h), v.x(), v.y(), v.z());
  }
  // A direction opposite to z has no unique shortest arc; x is the fixed choice of axis, which
  // keeps the result repeatable.
  return cz >= 0.0f ? Eigen::Quaternionf::Identity() : half_turn_about_x();
}

// If several forms are set, the first in this order wins and the others are not looked at. With
// none set, the orientation is the identity.
Result<Eigen::Quaternionf> OrientationCompiler::compile(const CompileOptions& options, std::string_view info) const {
  if (quat) return from_quat(*quat, info);
  if (euler) return from_euler(*euler, options);
  if (axisangle) return from_axis_angle(*axisangle, options, info);
  if (xyaxes) return from_xy_axes(*xyaxes, info);
  if (zaxis) return rotation_from_z(Eigen::Vector3f((*zaxis)[0], (*zaxis)[1], (*zaxis)[2]));
  return Eigen::Quaternionf::Identity();
}

}  // namespace mjcf2vsd::common
