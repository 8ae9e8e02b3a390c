/*
 * Checks the conversions between rotation matrices, quaternions, poses and Plücker transforms.
 * Where only the rotation matters, quaternions are compared through the absolute value of their
 * dot product, because q and −q describe the same rotation. The conversion from a matrix is held
 * to more than that: its signs are fixed on each branch, and for some inputs its exact bits. The
 * last tests tie the two ways of composing frames together, the product of poses and place_in.
 */
#include "tarvensim_hl/model/transform_ops.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include <gtest/gtest.h>

namespace {

using tarvensim_hl::model::place_in;
using tarvensim_hl::model::Pose;
using tarvensim_hl::model::pose_from_transform;
using tarvensim_hl::model::PluckerTransform;
using tarvensim_hl::model::quaternion_from_rotation;
using tarvensim_hl::model::rotation_of;

// Eigen's AngleAxis expects a unit axis, so normalising here lets callers pass vectors such as (1,
// 2, 3).
Eigen::Quaternionf about(const Eigen::Vector3f& axis, float angle) {
  return Eigen::Quaternionf(Eigen::AngleAxisf(angle, axis.normalized()));
}

TEST(TransformOps, QuaternionFromRotationKeepsTheDocumentedSigns) {
  struct Case {
    const char* name;
    Eigen::Quaternionf rotation;
    Eigen::Vector4f expected;  // x, y, z, w
  };
  // A quarter turn has a half angle of 45°, whose sine and cosine are both √0.5, so z and w are
  // equal.
  const float h = std::sqrt(0.5f);
  // A half turn has trace −1, for instance diag(1, −1, −1) about x, so the largest diagonal entry
  // selects the branch. The usual quaternion for that turn would be (1, 0, 0, 0); the expected one
  // has the opposite sign.
  const Case cases[] = {
      {"identity (trace branch)", Eigen::Quaternionf::Identity(), {0, 0, 0, 1}},
      {"90 deg about z (trace branch)", about(Eigen::Vector3f::UnitZ(), std::numbers::pi_v<float> / 2), {0, 0, h, h}},
      {"180 deg about x (x branch, negated)", about(Eigen::Vector3f::UnitX(), std::numbers::pi_v<float>), {-1, 0, 0, 0}},
      {"180 deg about y (y branch, negated)", about(Eigen::Vector3f::UnitY(), std::numbers::pi_v<float>), {0, -1, 0, 0}},
      {"180 deg about z (z branch, negated)", about(Eigen::Vector3f::UnitZ(), std::numbers::pi_v<float>), {0, 0, -1, 0}},
  };
  for (const Case& c : cases) {
    // The coefficients are compared directly, without allowing for q and −q: a flipped sign would
    // give a distance of 2 and fail.
    const Eigen::Quaternionf q = quaternion_from_rotation(c.rotation.toRotationMatrix());
    EXPECT_LT((q.coeffs() - c.expected).norm(), 1e-6f) << c.name << ": " << q.coeffs().transpose();
  }
}

TEST(TransformOps, QuaternionFromRotationBitsOnEveryBranch) {
  // Each matrix has S = 3: the quotients by S are the correctly rounded ones (0.3/3 is not
  // 0.3·(1/3) in float), zeros keep their signs through the negation, and ties choose the
  // later diagonal entry.
  struct Case {
    const char* name;
    std::array<float, 9> r;  // row by row
    Eigen::Vector4f expected;  // x, y, z, w
  };
  const float third = 0.3f / 3.0f, two_thirds = 2.0f / 3.0f;
  // These matrices are not rotations; they serve as plain numbers for the formulas. In the first
  // row the trace is 1.25, so S = 2·√(1 + 1.25) = 3, w = S/4 = 0.75, z = (2 − 0)/3 and y = (−0 −
  // 0)/3 = −0. In the second row the trace is exactly zero, which must not count as positive:
  // there S = 2·√(1 + 0.625 + 0.3125 + 0.3125) = 3 and x = −0.75.
  const Case cases[] = {
      {"positive trace", {1.25f, 0.0f, -0.0f, 2.0f, 0.0f, -0.0f, 0.0f, 0.3f, 0.0f}, {third, -0.0f, two_thirds, 0.75f}},
      {"zero trace, R00 largest",
       {0.625f, -0.0f, 0.3f, -0.0f, -0.3125f, -1.0f, 0.0f, 1.0f, -0.3125f},
       {-0.75f, 0.0f, -third, -two_thirds}},
      {"R00 = R11 > R22",
       {0.0f, 0.3f, 1.0f, 0.0f, 0.0f, -0.0f, -1.0f, -0.0f, -1.25f},
       {-third, -0.75f, 0.0f, -two_thirds}},
      {"equal diagonal", {-1.25f, 0.0f, 0.3f, -0.0f, -1.25f, -0.0f, 0.0f, -0.0f, -1.25f}, {-third, 0.0f, -0.75f, 0.0f}},
  };
  // Comparing floats with == would treat 0.0 and −0.0 as equal and miss a lost sign, so the raw
  // bit patterns are compared.
  const auto bits = [](const Eigen::Vector4f& v) {
    return std::array{std::bit_cast<std::uint32_t>(v.x()), std::bit_cast<std::uint32_t>(v.y()),
                      std::bit_cast<std::uint32_t>(v.z()), std::bit_cast<std::uint32_t>(v.w())};
  };
  for (const Case& c : cases) {
    // Eigen stores matrices by column unless told otherwise. Without RowMajor the matrix would be
    // read transposed, and the differences of opposite entries would change sign.
    const Eigen::Matrix3f r = Eigen::Map<const Eigen::Matrix<float, 3, 3, Eigen::RowMajor>>(c.r.data());
    EXPECT_EQ(bits(quaternion_from_rotation(r).coeffs()), bits(c.expected)) << c.name;
  }
}

TEST(TransformOps, RandomRotationsRoundTripUpToSign) {
  for (int i = 0; i < 50; ++i) {
    const Eigen::Quaternionf q = Eigen::Quaternionf::UnitRandom();
    const Eigen::Quaternionf back = quaternion_from_rotation(q.toRotationMatrix());
    EXPECT_NEAR(std::abs(back.dot(q)), 1.0f, 1e-5f);
  }
}

// Eigen's constructor takes w first, so Quaternionf(2, 0, 0, 0) is (0, 0, 0, 2) in the x, y, z, w
// order used by coeffs(). For unit quaternions the result has to agree with Eigen's own matrix.
TEST(TransformOps, RotationOfDoesNotNormalise) {
  // (0, 0, 0, 2): every diagonal entry is w² = 4.
  const Eigen::Matrix3f r = rotation_of(Eigen::Quaternionf(2, 0, 0, 0));
  EXPECT_EQ(r, (4.0f * Eigen::Matrix3f::Identity()).eval());
  const Eigen::Quaternionf q = about(Eigen::Vector3f(1, 2, 3), 0.7f);
  EXPECT_TRUE(rotation_of(q).isApprox(q.toRotationMatrix(), 1e-6f));
}

TEST(TransformOps, ComposeRotatesTheInnerPosition) {
  // A frame at the origin turned 90° about z holding a frame at (1, 0, 0) turned
  // 90° about z: (0, 1, 0), turned 180° about z.
  const Pose outer{about(Eigen::Vector3f::UnitZ(), std::numbers::pi_v<float> / 2), Eigen::Vector3f::Zero()};
  const Pose inner{outer.rotation, Eigen::Vector3f(1, 0, 0)};
  const Pose placed = outer * inner;
  EXPECT_LT((placed.position - Eigen::Vector3f(0, 1, 0)).norm(), 1e-6f);
  EXPECT_TRUE(placed.rotation.toRotationMatrix().isApprox(
      about(Eigen::Vector3f::UnitZ(), std::numbers::pi_v<float>).toRotationMatrix(), 1e-5f));
}

TEST(TransformOps, TransformsAndPosesAgree) {
  const Pose pose{about(Eigen::Vector3f(0.3f, -1, 2), 1.1f), Eigen::Vector3f(1, 2, 3)};
  const PluckerTransform x = pose.to_plucker();
  const Pose back = pose_from_transform(x);
  EXPECT_NEAR(std::abs(back.rotation.dot(pose.rotation)), 1.0f, 1e-6f);
  // The position must survive the trip through the Plücker form exactly, while the rotation may
  // change sign and pick up rounding.
  EXPECT_EQ(back.position, pose.position);

  // place_in composes like poses do: R_outer·R_offset, t_outer + R_outer·t_offset.
  const Pose offset{about(Eigen::Vector3f::UnitX(), 0.4f), Eigen::Vector3f(0, 0, 1)};
  const Pose composed = pose * offset;
  const Pose placed = pose_from_transform(place_in(x, offset.to_plucker()));
  EXPECT_TRUE(placed.position.isApprox(composed.position, 1e-5f));
  EXPECT_NEAR(std::abs(placed.rotation.dot(composed.rotation)), 1.0f, 1e-5f);
  // Without an offset the outer position must come back exactly.
  EXPECT_EQ(pose_from_transform(place_in(x, std::nullopt)).position, pose.position);
}

}  // namespace
