/*
 * Checks that the ways of writing an orientation compile to the expected unit quaternion. Small
 * builders fill one notation each on an OrientationCompiler, whose compile call takes the angle
 * unit and Euler sequence from the options and a source tag for errors. Results are compared
 * either component by component or as rotations regardless of sign. Degenerate input gives an
 * error, apart from a zero z axis, which gives the identity. The helper rotation_from_z is also
 * tested directly.
 */
#include "mjcf2vsd/common.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using mjcf2vsd::common::OrientationCompiler;
using mjcf2vsd::context::CompileOptions;
using mjcf_parser::model::Angle;
using mjcf_parser::model::EulerSeq;

// (x, y, z, w)
using Xyzw = std::array<float, 4>;

// Strict comparison: q and −q describe the same rotation but do not both pass here, so this also
// pins the sign that is returned.
void expect_quat(const Eigen::Quaternionf& q, const Xyzw& expected, float tolerance = 1e-6f) {
  EXPECT_NEAR(q.x(), expected[0], tolerance);
  EXPECT_NEAR(q.y(), expected[1], tolerance);
  EXPECT_NEAR(q.z(), expected[2], tolerance);
  EXPECT_NEAR(q.w(), expected[3], tolerance);
}

// Same rotation: q and −q.
void expect_same_rotation(const Eigen::Quaternionf& a, const Eigen::Quaternionf& b) {
  // For unit quaternions the dot product is 1 or −1 exactly when both describe the same rotation,
  // hence the absolute value. The inputs must be normalised for this to hold.
  EXPECT_NEAR(std::abs(a.dot(b)), 1.0f, 1e-6f) << a.coeffs().transpose() << " vs " << b.coeffs().transpose();
}

// One notation set, the others absent.
OrientationCompiler quat(float w, float x, float y, float z) {
  // The scalar part comes first in the written form, while the expected values in this file put it
  // last.
  OrientationCompiler o;
  o.quat = std::array<float, 4>{w, x, y, z};
  return o;
}
OrientationCompiler euler(float a, float b, float c) {
  OrientationCompiler o;
  o.euler = std::array<float, 3>{a, b, c};
  return o;
}
// The angle is passed on as written; whether it means degrees or radians is decided by the options
// at compile time.
OrientationCompiler axisangle(float x, float y, float z, float angle) {
  OrientationCompiler o;
  o.axisangle = std::array<float, 4>{x, y, z, angle};
  return o;
}
OrientationCompiler xyaxes(std::array<float, 6> axes) {
  OrientationCompiler o;
  o.xyaxes = axes;
  return o;
}
OrientationCompiler zaxis(float x, float y, float z) {
  OrientationCompiler o;
  o.zaxis = std::array<float, 3>{x, y, z};
  return o;
}

// Sine and cosine of 45°, the half angle of a quarter turn, so 90° about x is (s, 0, 0, s).
const float s = std::sqrt(0.5f);

struct Case {
  const char* label;
  OrientationCompiler input;
  CompileOptions options;
  Xyzw expected;
};

TEST(OrientationCompiler, EveryNotation) {
  // Default options measure angles in degrees, which is why 90 and 180 stand for a quarter and a
  // half turn below.
  const CompileOptions degree{};
  CompileOptions radian{};
  radian.angle = Angle::radian;
  const float half_pi = 1.5707964f;
  // Lengths do not matter: the axis (0, 0, 2) and the direction (0, 0, 5) are normalised. In
  // "xyaxes projected" the y axis (1, 1, 0) loses its part along x and becomes (0, 1, 0), which
  // gives the identity. For minus z, w is the float cosine of a half angle of 90°, slightly off
  // zero. When both quat and euler are set, quat wins.
  const Case cases[] = {
      {"nothing", {}, degree, {0, 0, 0, 1}},
      {"quat normalised", quat(2, 0, 0, 0), degree, {0, 0, 0, 1}},
      {"quat wxyz order", quat(0, 1, 0, 0), degree, {1, 0, 0, 0}},
      {"euler degree", euler(90, 0, 0), degree, {s, 0, 0, s}},
      {"euler radian", euler(half_pi, 0, 0), radian, {s, 0, 0, s}},
      {"axisangle", axisangle(0, 0, 2, 180), degree, {0, 0, 1, 0}},
      {"axisangle radian", axisangle(0, 1, 0, half_pi), radian, {0, s, 0, s}},
      {"xyaxes identity", xyaxes({1, 0, 0, 0, 1, 0}), degree, {0, 0, 0, 1}},
      {"xyaxes quarter z", xyaxes({0, 1, 0, -1, 0, 0}), degree, {0, 0, s, s}},
      {"xyaxes projected", xyaxes({1, 0, 0, 1, 1, 0}), degree, {0, 0, 0, 1}},
      {"zaxis z", zaxis(0, 0, 1), degree, {0, 0, 0, 1}},
      {"zaxis long z", zaxis(0, 0, 5), degree, {0, 0, 0, 1}},
      {"zaxis minus z", zaxis(0, 0, -1), degree, {1, 0, 0, -4.371139e-8f}},
      {"zaxis x", zaxis(1, 0, 0), degree, {0, s, 0, s}},
      {"zaxis zero", zaxis(0, 0, 0), degree, {0, 0, 0, 1}},
      {"quat before euler", [] { auto o = quat(1, 0, 0, 0); o.euler = std::array<float, 3>{90, 0, 0}; return o; }(),
       degree, {0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto q = c.input.compile(c.options, "at line: 1");
    ASSERT_TRUE(q.has_value()) << q.error().message();
    expect_quat(*q, c.expected);
  }
}

TEST(OrientationCompiler, EquivalentNotationsGiveTheSameQuaternion) {
  // A rotation of 120° about (1, 1, 1)/√3 maps x -> y -> z -> x.
  const CompileOptions degree{};
  // All three describe the same turn. The half angle is 60°, so w = cos 60° = 0.5, and each axis
  // component is sin 60° / √3 = 0.5. In the xyaxes form x goes to y and y goes to z, which leaves
  // z going to x.
  const OrientationCompiler forms[] = {
      quat(0.5f, 0.5f, 0.5f, 0.5f),
      axisangle(1, 1, 1, 120),
      xyaxes({0, 1, 0, 0, 0, 1}),
  };
  const auto reference = *forms[0].compile(degree, "");
  for (const auto& form : forms) expect_same_rotation(*form.compile(degree, ""), reference);
  // Rz(90°)·Rx(90°) with rotating axes.
  CompileOptions zxy{};
  // The angles belong to the letters of the sequence, not to x, y and z: here the first 90 turns
  // about z and the second about x.
  zxy.euler_seq = EulerSeq::zxy;
  expect_same_rotation(*euler(90, 90, 0).compile(zxy, ""), reference);
  // The z axis of that rotation is x: zaxis gives the shortest arc, which differs in its twist,
  // but it maps z onto the same direction.
  const auto z = *zaxis(1, 0, 0).compile(degree, "");
  // Just the image of the z axis is compared, since a full comparison would fail on the differing
  // twist.
  EXPECT_TRUE((z * Eigen::Vector3f::UnitZ()).isApprox(reference * Eigen::Vector3f::UnitZ(), 1e-6f));
}

TEST(OrientationCompiler, EulerSequencesUseRotatingAxes) {
  CompileOptions options{};
  options.angle = Angle::radian;
  // Three different angles, one of them negative, so that swapping two of them or reversing the
  // product changes the result.
  const float a = 0.3f, b = -0.7f, c = 1.1f;
  using Aa = Eigen::AngleAxisf;
  // For rotating axes the factors stand from left to right in the order of the sequence, and a
  // always belongs to its first letter. Fixed axes would need the reverse product.
  const struct {
    EulerSeq seq;
    Eigen::Quaternionf expected;
  } cases[] = {
      {EulerSeq::xyz, Eigen::Quaternionf(Aa(a, Eigen::Vector3f::UnitX()) * Aa(b, Eigen::Vector3f::UnitY()) *
                                         Aa(c, Eigen::Vector3f::UnitZ()))},
      {EulerSeq::zyx, Eigen::Quaternionf(Aa(a, Eigen::Vector3f::UnitZ()) * Aa(b, Eigen::Vector3f::UnitY()) *
                                         Aa(c, Eigen::Vector3f::UnitX()))},
      {EulerSeq::yzx, Eigen::Quaternionf(Aa(a, Eigen::Vector3f::UnitY()) * Aa(b, Eigen::Vector3f::UnitZ()) *
                                         Aa(c, Eigen::Vector3f::UnitX()))},
  };
  for (const auto& c2 : cases) {
    options.euler_seq = c2.seq;
    expect_same_rotation(*euler(a, b, c).compile(options, ""),
                         c2.expected);
  }
}

TEST(OrientationCompiler, DegenerateFormsAreCompileErrorsWithTheSourceTag) {
  // A y axis parallel to x and a y axis of zero length share one message, because in both cases
  // nothing is left once the part along x is removed: (2, 2, 0) is twice (1, 1, 0).
  const struct {
    OrientationCompiler input;
    const char* message;
  } cases[] = {
      {quat(0, 0, 0, 0), "quat must not have zero length at line: 4"},
      {axisangle(0, 0, 0, 30), "axisangle must not have a zero-length axis at line: 4"},
      {xyaxes({0, 0, 0, 0, 1, 0}), "xyaxes must not have a zero-length x axis at line: 4"},
      {xyaxes({1, 1, 0, 2, 2, 0}),
       "xyaxes must have a y axis that is not parallel to its x axis at line: 4"},
      {xyaxes({1, 0, 0, 0, 0, 0}),
       "xyaxes must have a y axis that is not parallel to its x axis at line: 4"},
  };
  for (const auto& c : cases) {
    const auto q = c.input.compile(CompileOptions{}, "at line: 4");
    ASSERT_FALSE(q.has_value());
    EXPECT_EQ(q.error().message(), c.message);
  }
}

TEST(RotationFromZ, ParallelDirectionsAndHalfTurn) {
  using mjcf2vsd::common::rotation_from_z;
  expect_quat(rotation_from_z({0, 0, 3}), {0, 0, 0, 1});
  // For the opposite direction the shortest arc has no unique axis; the expected value pins a half
  // turn about x.
  expect_quat(rotation_from_z({0, 0, -3}), {1, 0, 0, -4.371139e-8f});
  // A zero vector has no direction, and the identity is returned instead of NaN from dividing by
  // its length.
  expect_quat(rotation_from_z({0, 0, 0}), {0, 0, 0, 1});
  const Eigen::Vector3f d(1, 2, -0.5f);
  EXPECT_TRUE((rotation_from_z(d) * Eigen::Vector3f::UnitZ()).isApprox(d.normalized(), 1e-6f));
}

}  // namespace
