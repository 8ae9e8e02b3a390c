/*
 * Checks UnitQuatExt::from_euler for all six axis orders against products of single-axis
 * rotations, and for ZYX also against a rotation matrix and a closed form. The expected axes are
 * read from the text display() gives for an order, so the composition test depends on those names,
 * which the last test pins down together with the numeric values.
 */
#include "velkora_math/unit_quat.hpp"

#include <array>
#include <cmath>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using velkora_math::display;
using velkora_math::EulerOrder;
using velkora_math::UnitQuatExt;

// Listed by numeric value: the last test expects the entry at index i to have the value i, so the
// sequence matters.
constexpr std::array<EulerOrder, 6> kOrders = {EulerOrder::ZYX, EulerOrder::ZXY, EulerOrder::YXZ,
                                               EulerOrder::YZX, EulerOrder::XYZ, EulerOrder::XZY};

// Any letter other than 'X' or 'Y' selects z.
Eigen::Quaternionf about(char axis, float angle) {
  const Eigen::Vector3f a = axis == 'X' ? Eigen::Vector3f::UnitX()
                            : axis == 'Y' ? Eigen::Vector3f::UnitY()
                                          : Eigen::Vector3f::UnitZ();
  return Eigen::Quaternionf(Eigen::AngleAxisf(angle, a));
}

TEST(FromEuler, ZeroAnglesGiveIdentityForEveryOrder) {
  for (EulerOrder order : kOrders) {
    const Eigen::Quaternionf q = UnitQuatExt::from_euler(order, 0, 0, 0);
    // Eigen stores coefficients as x, y, z, w, so the identity has its 1 last, unlike the
    // constructor that takes w first.
    EXPECT_EQ(q.coeffs(), Eigen::Vector4f(0, 0, 0, 1)) << display(order);
  }
}

TEST(FromEuler, EachOrderComposesItsAxesFirstToThird) {
  const float a = 0.3f, b = -1.1f, c = 2.2f;
  for (EulerOrder order : kOrders) {
    const std::string_view axes = display(order);
    // Angle and letter pair up by position, and the rightmost factor acts on a vector first: for
    // ZYX, c turns about x before b about y and a about z.
    const Eigen::Quaternionf expected = about(axes[0], a) * about(axes[1], b) * about(axes[2], c);
    const Eigen::Quaternionf q = UnitQuatExt::from_euler(order, a, b, c);
    // Comparing coefficients also fixes the sign: q and −q are the same rotation, but only the
    // sign of the half-angle product passes.
    EXPECT_TRUE(q.coeffs().isApprox(expected.coeffs(), 1e-6f)) << axes;
    EXPECT_NEAR(q.norm(), 1.0f, 1e-6f);
  }
}

TEST(FromEuler, ZyxIsYawPitchRoll) {
  // Rz(yaw)·Ry(pitch)·Rx(roll), and the closed form of the product.
  const float yaw = 0.8f, pitch = 0.25f, roll = -0.6f;
  const Eigen::Quaternionf q = UnitQuatExt::from_euler(EulerOrder::ZYX, yaw, pitch, roll);
  const Eigen::Matrix3f r = (Eigen::AngleAxisf(yaw, Eigen::Vector3f::UnitZ()) *
                             Eigen::AngleAxisf(pitch, Eigen::Vector3f::UnitY()) *
                             Eigen::AngleAxisf(roll, Eigen::Vector3f::UnitX()))
                                .toRotationMatrix();
  // The matrix is the same for q and −q; the component checks below settle the sign.
  EXPECT_TRUE(q.toRotationMatrix().isApprox(r, 1e-6f));
  const float s1 = std::sin(yaw / 2), c1 = std::cos(yaw / 2), s2 = std::sin(pitch / 2), c2 = std::cos(pitch / 2),
              s3 = std::sin(roll / 2), c3 = std::cos(roll / 2);
  // With pitch and roll zero the four formulas shrink to (0, 0, s1, c1), a pure turn about z.
  EXPECT_NEAR(q.x(), c1 * c2 * s3 - s1 * s2 * c3, 1e-7f);
  EXPECT_NEAR(q.y(), s1 * c2 * s3 + c1 * s2 * c3, 1e-7f);
  EXPECT_NEAR(q.z(), s1 * c2 * c3 - c1 * s2 * s3, 1e-7f);
  EXPECT_NEAR(q.w(), c1 * c2 * c3 + s1 * s2 * s3, 1e-7f);
}

TEST(FromEuler, OrderPicksTheAxisOfEachAngle) {
  // The same angle sequence under another order turns about other axes: a single
  // first angle is a rotation about the order's first axis.
  EXPECT_TRUE(UnitQuatExt::from_euler(EulerOrder::ZYX, 1.0f, 0, 0).coeffs().isApprox(about('Z', 1.0f).coeffs()));
  EXPECT_TRUE(UnitQuatExt::from_euler(EulerOrder::XYZ, 1.0f, 0, 0).coeffs().isApprox(about('X', 1.0f).coeffs()));
  // The second letter of YZX is Z, so the middle angle alone turns about z.
  EXPECT_TRUE(UnitQuatExt::from_euler(EulerOrder::YZX, 0, 1.0f, 0).coeffs().isApprox(about('Z', 1.0f).coeffs()));
  EXPECT_TRUE(UnitQuatExt::from_euler(EulerOrder::XZY, 0, 0, 1.0f).coeffs().isApprox(about('Y', 1.0f).coeffs()));
}

TEST(EulerOrder, ValuesAndDisplayNames) {
  const std::array<const char*, 6> names = {"ZYX", "ZXY", "YXZ", "YZX", "XYZ", "XZY"};
  for (std::size_t i = 0; i < kOrders.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(kOrders[i]), i);
    EXPECT_EQ(display(kOrders[i]), names[i]);
  }
}

}  // namespace
