/*
 * Samples the closed-form sphere, cuboid, capsule and cylinder distance fields at points whose
 * answers can be worked out by hand. Each test builds one field over a shared domain and passes a
 * table of cases to check, which compares either the distance and gradient or the error. The
 * tables concentrate on places where the formula changes branch: surfaces, edges, ties, axes and
 * the domain's boundary. A capsule with an unusable half height is tested apart, because it throws
 * instead of returning an error.
 */
#include "phys_collision/shapes/sdf/analytic_fields.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"

namespace phys_collision::shapes::sdf {
namespace {

using Eigen::Vector3f;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Shared by all the fields. Its faces belong to it: the sphere test gets a distance at x = 4 and
// OutsideDomain at 4.001.
const Aabb3 kDomain{Vector3f::Constant(-4.0f), Vector3f::Constant(4.0f)};

/// Expected outcome: a distance with its gradient, or an error.
struct Expect {
  float distance = 0.0f;
  Vector3f gradient = Vector3f::Zero();
  // When set, it alone is compared, and the distance and gradient are placeholders.
  std::optional<SdfSampleError> error;
};

Expect value(float distance, const Vector3f& gradient) { return {distance, gradient, std::nullopt}; }
Expect failure(SdfSampleError error) { return {0.0f, Vector3f::Zero(), error}; }

struct Case {
  std::string name;
  Vector3f point;
  Expect expect;
};

// The ASSERTs leave only this function, so the caller's loop goes on to the next case after a
// failure.
void check(const SdfField& field, const Case& c) {
  SCOPED_TRACE(c.name);
  const SdfSampleResult got = field.sample(c.point);
  if (c.expect.error) {
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), *c.expect.error);
    return;
  }
  ASSERT_TRUE(got.has_value()) << static_cast<int>(got.error());
  EXPECT_NEAR(got->distance, c.expect.distance, 1e-5f);
  // The tolerance is relative to the vectors' length, which is 1 for the gradients in these
  // tables.
  EXPECT_TRUE(got->gradient.isApprox(c.expect.gradient, 1e-5f))
      << got->gradient.transpose() << " vs " << c.expect.gradient.transpose();
}

TEST(AnalyticSphereField, DistancesGradientsAndDomain) {
  const AnalyticSphereField sphere(kDomain, 1.5f);
  const float s = 1.0f / std::sqrt(3.0f);
  // On the diagonal the distance is 2√3 - 1.5, about 1.964. The centre has no outward direction,
  // hence no gradient. Non-finite coordinates give Invalid, not OutsideDomain.
  const Case cases[] = {
      {"outside on x", {3, 0, 0}, value(1.5f, {1, 0, 0})},
      {"inside, below", {0, -0.5f, 0}, value(-1.0f, {0, -1, 0})},
      {"on the surface", {0, 0, 1.5f}, value(0.0f, {0, 0, 1})},
      {"diagonal", {2, 2, 2}, value(2 * std::sqrt(3.0f) - 1.5f, {s, s, s})},
      {"on the domain's max face", {4, 0, 0}, value(2.5f, {1, 0, 0})},
      {"centre", {0, 0, 0}, failure(SdfSampleError::DegenerateGradient)},
      {"beyond the domain", {4.001f, 0, 0}, failure(SdfSampleError::OutsideDomain)},
      {"NaN coordinate", {kNaN, 0, 0}, failure(SdfSampleError::Invalid)},
      {"infinite coordinate", {0, -kInf, 0}, failure(SdfSampleError::Invalid)},
  };
  for (const Case& c : cases) check(sphere, c);
}

TEST(AnalyticCuboidField, DistancesGradientsAndTies) {
  const AnalyticCuboidField cuboid(kDomain, {1, 2, 3});
  const float r = 1.0f / std::sqrt(2.0f);
  // Outside an edge both excesses count: (-2, 3, 0) lies 1 beyond in x and 1 beyond in y, giving
  // √2 along (-1, 1, 0). Inside, the nearest face decides: (0.2, -1.8, 0) is 0.8, 0.2 and 3 from
  // the faces, giving -0.2.
  const Case cases[] = {
      {"centre: x wins the tie, sign + for 0", {0, 0, 0}, value(-1.0f, {1, 0, 0})},
      {"inside near the -y face", {0.2f, -1.8f, 0}, value(-0.2f, {0, -1, 0})},
      {"outside the +z face", {0.5f, 0.5f, 3.5f}, value(0.5f, {0, 0, 1})},
      {"outside an edge", {-2, 3, 0}, value(std::sqrt(2.0f), {-r, r, 0})},
      {"on a face", {1, 0, 0}, value(0.0f, {1, 0, 0})},
      {"outside the domain", {0, 0, -5}, failure(SdfSampleError::OutsideDomain)},
  };
  for (const Case& c : cases) check(cuboid, c);
}

TEST(AnalyticCapsuleField, DistancesGradientsAndAxis) {
  const AnalyticCapsuleField capsule(kDomain, 1.0f, 0.5f);
  // The axis runs along y. For (0.3, -1.4, 0) the nearest segment point is (0, -1, 0); the
  // remainder (0.3, -0.4, 0) has length 0.5, equal to the radius, so the distance is 0 and the
  // gradient (0.6, -0.8, 0).
  const Case cases[] = {
      {"beside the segment", {0, 0.7f, 2}, value(1.5f, {0, 0, 1})},
      {"above the top cap", {0, 3, 0}, value(1.5f, {0, 1, 0})},
      {"on the lower cap", {0.3f, -1.4f, 0}, value(0.0f, {0.6f, -0.8f, 0})},
      {"on the axis", {0, 0.5f, 0}, failure(SdfSampleError::DegenerateGradient)},
  };
  for (const Case& c : cases) check(capsule, c);
}

TEST(AnalyticCapsuleField, NegativeOrNaNHalfHeightFaults) {
  for (const float h : {-1.0f, kNaN}) {
    // Built outside the try block: the fault is expected from sample, not from the constructor.
    const AnalyticCapsuleField capsule(kDomain, h, 0.5f);
    try {
      (void)capsule.sample({1, 0, 0});
      FAIL() << h;
    } catch (const tarven_utils::Fault& fault) {
      // The message names the range from -h to h, so h = -1 gives min = 1.0 and max = -1.0.
      const std::string expected = std::isnan(h) ? "min > max, or either was NaN. min = NaN, max = NaN"
                                                 : "min > max, or either was NaN. min = 1.0, max = -1.0";
      EXPECT_EQ(fault.message(), expected);
    }
  }
}

TEST(AnalyticCylinderField, SideCapRimAndAxis) {
  const AnalyticCylinderField cylinder(kDomain, 1.0f, 1.0f);
  // Near the cap on the axis the cap is closer (-0.2 against -1), so no radial direction is
  // needed. At the centre both are -1 and the side wins, but its direction is undefined.
  const Case cases[] = {
      {"outside the side", {0, 0.5f, -3}, value(2.0f, {0, 0, -1})},
      {"above the cap", {0.2f, 2.5f, 0}, value(1.5f, {0, 1, 0})},
      {"below the domain", {4, -5, 0}, failure(SdfSampleError::OutsideDomain)},
      {"beyond the lower rim", {0, -4, 4}, value(std::sqrt(9.0f + 9.0f), {0, -1 / std::sqrt(2.0f), 1 / std::sqrt(2.0f)})},
      {"inside near the side", {0.9f, 0, 0}, value(-0.1f, {1, 0, 0})},
      {"inside on the axis near the cap", {0, -0.8f, 0}, value(-0.2f, {0, -1, 0})},
      {"side tie off the axis: radial", {0.5f, 0.5f, 0}, value(-0.5f, {1, 0, 0})},
      {"centre: radial wins the tie", {0, 0, 0}, failure(SdfSampleError::DegenerateGradient)},
  };
  for (const Case& c : cases) check(cylinder, c);
}

}  // namespace
}  // namespace phys_collision::shapes::sdf
