/*
 * Checks moving a body between frames and merging two bodies, where the stored tensor is about the
 * frame origin and not the centre of mass.
 */
#include "phys_inertia/inertia_tensor_transformer.hpp"

#include <gtest/gtest.h>

namespace {

using phys_inertia::InertiaTensorTransformer;
using phys_inertia::Pose;

// Restates the parallel-axis term here, so the expected values do not depend on the library's own
// helper.
Eigen::Matrix3f point_mass(float m, const Eigen::Vector3f& c) {
  return m * (c.squaredNorm() * Eigen::Matrix3f::Identity() - c * c.transpose());
}

/// A body of mass 2 centred at c with the given tensor about c, as the accumulator
/// holds it (tensor about the frame origin).
InertiaTensorTransformer body(const Eigen::Vector3f& c, const Eigen::Matrix3f& about_centre) {
  // Aggregate order is centre, tensor, mass; the 2 in both places must agree.
  return {c, about_centre + point_mass(2, c), 2.0f};
}

TEST(InertiaTensorTransformer, TransformRotatesThenMovesTheBody) {
  const Eigen::Matrix3f about_centre = Eigen::Vector3f(0.5f, 1, 1.5f).asDiagonal();
  const Eigen::Vector3f c(1, 0, 0);
  const Eigen::Quaternionf q(Eigen::AngleAxisf(0.6f, Eigen::Vector3f(1, 1, 0).normalized()));
  const Eigen::Matrix3f r = q.toRotationMatrix();
  // The zero translation takes the early return after the rotation; the other goes on through the
  // parallel-axis shift.
  for (const Eigen::Vector3f& t : {Eigen::Vector3f(0, 0, 0), Eigen::Vector3f(0.5f, -2, 1)}) {
    InertiaTensorTransformer moved = body(c, about_centre);
    moved.transform(Pose{q, t});
    const Eigen::Vector3f centre = r * c + t;
    EXPECT_TRUE(moved.center_of_mass.isApprox(centre, 1e-6f));
    // The expected tensor is built directly at the final centre, without passing through the old
    // origin.
    EXPECT_TRUE(moved.tensor.isApprox(r * about_centre * r.transpose() + point_mass(2, centre), 1e-5f));
    EXPECT_EQ(moved.mass, 2.0f);
  }
}

TEST(InertiaTensorTransformer, AddSumsMassesAndTensorsAndAveragesCentres) {
  InertiaTensorTransformer a{{1, 0, 0}, Eigen::Matrix3f::Identity(), 1.0f};
  const InertiaTensorTransformer b{{0, 4, 0}, 2 * Eigen::Matrix3f::Identity(), 3.0f};
  a.add(b);
  EXPECT_EQ(a.mass, 4.0f);
  // (1·1 + 3·0) / 4 = 0.25 and (1·0 + 3·4) / 4 = 3.
  EXPECT_TRUE(a.center_of_mass.isApprox(Eigen::Vector3f(0.25f, 3, 0)));
  EXPECT_EQ(a.tensor, 3 * Eigen::Matrix3f::Identity());

  // A default body has mass 0 and so no weight, which makes it a valid start for a sum.
  InertiaTensorTransformer empty;
  empty.add(b);
  EXPECT_EQ(empty.center_of_mass, b.center_of_mass);
  EXPECT_EQ(empty.mass, 3.0f);
}

}  // namespace
