/*
 * Checks how posed parts are merged into one body, with moments per unit of total mass. Each test
 * builds parts, mostly through part(), and compares the result with values worked out by hand. An
 * absent centre or absent axes is itself a result, meaning the offset or turn was too small to
 * report, so the tests check presence as well as values.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "phys_inertia/mass_properties.hpp"

namespace {

using phys_inertia::CompoundPart;
using phys_inertia::compound;
using phys_inertia::Pose;

// Relative, since isApprox scales it by the norm of the operands.
constexpr float kTol = 1e-5f;

/// A part of the given mass with moments given for that mass, posed at `translation`.
CompoundPart part(float mass, const Eigen::Vector3f& moments, const Eigen::Vector3f& translation,
                  const Eigen::Quaternionf& pose_rotation = Eigen::Quaternionf::Identity()) {
  CompoundPart p;
  p.mass = mass;
  // Equal masses make the scale mass / reference_mass 1, so the moments are used as given.
  p.reference_mass = mass;
  p.principal_moments = moments;
  p.pose = Pose{pose_rotation, translation};
  return p;
}

TEST(CompoundInertia, TwoCubesSideBySideAddTheirParallelAxisTerms) {
  // Each unit cube of mass 3 has moments 3/6 = 0.5 about its centre. At x = ±0.5:
  // I_x = 1, I_y = I_z = 1 + 2·3·0.5² = 2.5; per unit of the total mass 6: (1/6, 5/12, 5/12).
  const std::vector<CompoundPart> cubes = {part(3, {0.5f, 0.5f, 0.5f}, {-0.5f, 0, 0}),
                                           part(3, {0.5f, 0.5f, 0.5f}, {0.5f, 0, 0})};
  const auto [inertia, mass] = compound(cubes, false);
  EXPECT_EQ(mass, 6.0f);
  EXPECT_TRUE(inertia.principal_moments.isApprox(Eigen::Vector3f(1.0f / 6, 5.0f / 12, 5.0f / 12), kTol));
  // The centres cancel: (3·(−0.5) + 3·0.5) / 6 = 0. The summed tensor is already diagonal, so no
  // axes are reported either.
  EXPECT_FALSE(inertia.center_of_mass.has_value());
  EXPECT_FALSE(inertia.principal_axes.has_value());
}

TEST(CompoundInertia, ZeroMassPartIsSkippedOrAbortsTheWhole) {
  const std::vector<CompoundPart> parts = {part(3, {0.5f, 0.5f, 0.5f}, {-0.5f, 0, 0}),
                                           part(0, {0.5f, 0.5f, 0.5f}, {0, 0, 0}),
                                           part(3, {0.5f, 0.5f, 0.5f}, {0.5f, 0, 0})};
  // Skipping leaves the same two cubes as above, so the expected moments are the same.
  const auto [skipped, mass] = compound(parts, false);
  EXPECT_EQ(mass, 6.0f);
  EXPECT_TRUE(skipped.principal_moments.isApprox(Eigen::Vector3f(1.0f / 6, 5.0f / 12, 5.0f / 12), kTol));

  // The abort discards the first cube, which was already summed when the massless part is reached.
  const auto [aborted, no_mass] = compound(parts, true);
  EXPECT_EQ(no_mass, 0.0f);
  EXPECT_EQ(aborted.principal_moments, Eigen::Vector3f::Zero());
  EXPECT_FALSE(aborted.center_of_mass.has_value());
  EXPECT_FALSE(aborted.principal_axes.has_value());
}

TEST(CompoundInertia, NoPartsAndOnlyMasslessParts) {
  // An empty list is answered with fixed moments and mass 1, not with a zero body.
  const auto [empty, one] = compound({}, false);
  EXPECT_EQ(one, 1.0f);
  EXPECT_EQ(empty.principal_moments, Eigen::Vector3f::Constant(0.1f));
  EXPECT_FALSE(empty.center_of_mass.has_value());
  EXPECT_FALSE(empty.principal_axes.has_value());

  // This list is not empty, so the fixed answer does not apply. The part is skipped, the total
  // stays at mass 0, and dividing the zero moments by it gives NaN.
  const std::vector<CompoundPart> massless = {part(0, {1, 1, 1}, {1, 0, 0})};
  const auto [nan, zero] = compound(massless, false);
  EXPECT_EQ(zero, 0.0f);
  EXPECT_TRUE(std::isnan(nan.principal_moments.x()));
}

TEST(CompoundInertia, QuarterTurnedPartSwapsItsMomentsInAxisOrder) {
  const Eigen::Quaternionf quarter_z(Eigen::AngleAxisf(static_cast<float>(M_PI / 2), Eigen::Vector3f::UnitZ()));
  const std::vector<CompoundPart> parts = {part(1, {1, 2, 3}, {0, 0, 0}, quarter_z)};
  const auto [inertia, mass] = compound(parts, false);
  EXPECT_EQ(mass, 1.0f);
  // The turn carries the part's x axis onto y, so the tensor becomes diag(2, 1, 3). It is diagonal
  // already, so the swap shows up in the order of the moments and not as reported axes.
  EXPECT_TRUE(inertia.principal_moments.isApprox(Eigen::Vector3f(2, 1, 3), kTol));
  EXPECT_FALSE(inertia.principal_axes.has_value());
}

TEST(CompoundInertia, MomentsScaleFromTheReferenceMass) {
  // Moments 2 given for mass 2 become 4 for mass 4, i.e. 1 per unit mass.
  CompoundPart p = part(4, {2, 2, 2}, {1, 0, 0});
  p.reference_mass = 2;
  const auto [inertia, mass] = compound(std::vector<CompoundPart>{p}, false);
  EXPECT_EQ(mass, 4.0f);
  // The part sits 1 along x, which adds 4·(0, 1, 1) about the compound origin. The same term is
  // taken off again about the combined centre, so the offset leaves no trace in the moments.
  EXPECT_TRUE(inertia.principal_moments.isApprox(Eigen::Vector3f(1, 1, 1), kTol));
  ASSERT_TRUE(inertia.center_of_mass.has_value());
  EXPECT_TRUE(inertia.center_of_mass->isApprox(Eigen::Vector3f(1, 0, 0), kTol));
}

TEST(CompoundInertia, PartAxesAndCentreRoundTrip) {
  // One part with turned principal axes and an off-origin centre, posed by a rotation
  // and a translation: the compound sees the same body, moved.
  const Eigen::Quaternionf axes(Eigen::AngleAxisf(0.3f, Eigen::Vector3f::UnitZ()));
  const Eigen::Quaternionf pose_rotation(Eigen::AngleAxisf(0.5f, Eigen::Vector3f::UnitX()));
  CompoundPart p = part(2, {1, 2, 3}, {0, 1, 0}, pose_rotation);
  p.principal_axes = axes;
  p.center_of_mass = {0.5f, 0, 0};
  const auto [inertia, mass] = compound(std::vector<CompoundPart>{p}, false);
  EXPECT_EQ(mass, 2.0f);
  ASSERT_TRUE(inertia.center_of_mass.has_value());
  // The pose rotates the part's own centre first and then translates it.
  EXPECT_TRUE(inertia.center_of_mass->isApprox(pose_rotation * Eigen::Vector3f(0.5f, 0, 0) + Eigen::Vector3f(0, 1, 0), kTol));
  // Principal axes map into the part frame and the pose maps on into the compound frame, so the
  // axes apply first and stand on the right. The moments (1, 2, 3) for mass 2 become (0.5, 1, 1.5)
  // per unit mass.
  const Eigen::Matrix3f r = (pose_rotation * axes).toRotationMatrix();
  const Eigen::Matrix3f expected = r * Eigen::Vector3f(0.5f, 1, 1.5f).asDiagonal() * r.transpose();
  // Comparing tensors avoids depending on the order or sign of the axes, which may differ for the
  // same body.
  EXPECT_TRUE(inertia.tensor().isApprox(expected, kTol)) << inertia.tensor();
}

TEST(CompoundInertia, TinyOffsetIsReported) {
  // 5e-6 reaches the compound threshold 1e-6 (a mesh does not report it).
  const std::vector<CompoundPart> parts = {part(1, {1, 1, 1}, {5e-6f, 0, 0})};
  const auto [inertia, mass] = compound(parts, false);
  ASSERT_TRUE(inertia.center_of_mass.has_value());
  EXPECT_FLOAT_EQ(inertia.center_of_mass->x(), 5e-6f);
}

}  // namespace
