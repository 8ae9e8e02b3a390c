/*
 * Checks how an inertia element becomes a mass, a position, three principal moments and an
 * orientation. Moments given as a diagonal are kept and the orientation comes from the element's
 * own rotation attribute. A full tensor is diagonalised instead, and its eigenvectors supply the
 * orientation. Bad input comes back as an error whose message ends with the element's info text.
 */
#include "mjcf2vsd/compile/inertia.hpp"

#include <gtest/gtest.h>

namespace {

using mjcf2vsd::compile::inertia::compile;
using mjcf_parser::model::Inertia;

// The six values are the xx, yy, zz, xy, xz and yz entries of the symmetric tensor, in that order.
Inertia full(std::array<float, 6> values) {
  Inertia inertia;
  inertia.full_inertia = values;
  inertia.mass = 2.0f;
  inertia.pos = {1, 2, 3};
  inertia.info = "at line: 5";
  return inertia;
}

TEST(InertiaCompile, DiagonalWithOrientation) {
  Inertia inertia;
  inertia.diag_inertia = std::array<float, 3>{1, 2, 3};
  inertia.quat = std::array<float, 4>{1, 0, 0, 0};
  inertia.full_inertia = std::array<float, 6>{9, 9, 9, 0, 0, 0};  // ignored beside diaginertia
  inertia.mass = 4.0f;
  inertia.pos = {0.1f, 0, 0};
  const auto out = compile(inertia, {});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->diag_inertia, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(out->orientation->coeffs(), Eigen::Quaternionf::Identity().coeffs());
  EXPECT_EQ(out->mass, 4.0f);
  EXPECT_EQ(out->pos, Eigen::Vector3f(0.1f, 0, 0));

  Inertia zero;
  zero.diag_inertia = std::array<float, 3>{0, 0, 0};
  // Zero moments written as a diagonal are accepted.
  EXPECT_EQ(compile(zero, {})->diag_inertia, Eigen::Vector3f::Zero());
}

// The stored orientation R and moments λ reproduce the tensor: M = R·diag(λ)·Rᵀ.
TEST(InertiaCompile, FullInertiaIsDiagonalised) {
  // The cases are an already diagonal tensor, one with a repeated diagonal entry and a single
  // coupling, and one with all entries coupled.
  const std::array<float, 6> tensors[] = {{1, 2, 3, 0, 0, 0}, {2, 2, 3, 0.5f, 0, 0}, {4, 5, 6, 0.3f, -0.2f, 0.4f}};
  for (const auto& f : tensors) {
    auto inertia = full(f);
    inertia.euler = std::array<float, 3>{30, 40, 50};  // no effect
    const auto out = compile(inertia, {});
    ASSERT_TRUE(out.has_value()) << out.error().message();
    Eigen::Matrix3f m;
    m << f[0], f[3], f[4], f[3], f[1], f[5], f[4], f[5], f[2];
    const Eigen::Matrix3f r = out->orientation->toRotationMatrix();
    // Eigenvectors may come out in another order or with flipped signs, so the rebuilt tensor is
    // compared and not the rotation itself.
    EXPECT_TRUE((r * out->diag_inertia->asDiagonal() * r.transpose()).isApprox(m, 1e-5f));
    EXPECT_NEAR(out->orientation->norm(), 1.0f, 1e-6f);
    EXPECT_EQ(out->mass, 2.0f);
    EXPECT_EQ(out->pos, Eigen::Vector3f(1, 2, 3));
  }
  const auto diagonal = compile(full({1, 2, 3, 0, 0, 0}), {});
  std::array<float, 3> moments{diagonal->diag_inertia->x(), diagonal->diag_inertia->y(), diagonal->diag_inertia->z()};
  // Sorted because the order of the moments is not part of what is being checked.
  std::ranges::sort(moments);
  EXPECT_EQ(moments, (std::array<float, 3>{1, 2, 3}));
}

TEST(InertiaCompile, Errors) {
  // The x-y block [[1, 2], [2, 1]] has eigenvalues 3 and −1, so this tensor cannot belong to a
  // real body.
  const auto negative = compile(full({1, 1, 1, 2, 0, 0}), {});
  ASSERT_FALSE(negative.has_value());
  const std::string message = negative.error().message();
  EXPECT_TRUE(message.starts_with("the inertia has non-positive eigenvalues:[")) << message;
  // Only this eigenvalue is searched for, which leaves the order and rounding of the others open.
  EXPECT_NE(message.find("-1.0"), std::string::npos) << message;
  EXPECT_TRUE(message.ends_with("] at line: 5")) << message;

  // Neither a diagonal nor a full tensor is set.
  Inertia missing;
  missing.info = "at line: 8";
  EXPECT_EQ(compile(missing, {}).error().message(), "inertia missing: at line: 8");

  Inertia zero_quat;
  zero_quat.diag_inertia = std::array<float, 3>{1, 1, 1};
  zero_quat.quat = std::array<float, 4>{0, 0, 0, 0};
  zero_quat.info = "at line: 2";
  EXPECT_EQ(compile(zero_quat, {}).error().message(), "quat must not have zero length at line: 2");
}

}  // namespace
