// The cylinder and plane pair kinds reach their tests through the batches, in either
// order of the pair.

#include <cstddef>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "narrow_phase_fixtures.hpp"
#include "phys_collision/collision_tasks/batches.hpp"

namespace {

using namespace phys_collision::shapes::shape;
using namespace narrow_phase_fixtures;

// One row of the table at the end of the file. A pair of two different kinds has two rows that
// differ in name and `upper_first`, so both push orders must give the same count and depth.
struct Case {
  std::string name;
  /// Pushed as (lower, upper), the upper shape resting 0.01 deep on the lower one
  /// along world y; or in the reverse order when `upper_first`.
  Shape lower;
  Shape upper;
  // World y of the upper shape's centre: the lower shape's top plus the upper's half height, less
  // 0.01. The capsule on the cylinder gives 0.5 + (0.4 + 0.5) - 0.01 = 1.39; on the plane, whose
  // surface is at y = 0, the cuboid gives 0.5 - 0.01 = 0.49.
  float upper_height;
  bool upper_first;
  std::size_t contacts;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is printed by name, not as
// raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CylinderAndPlanePairs : public testing::TestWithParam<Case> {};

TEST_P(CylinderAndPlanePairs, ReportTheRestingContact) {
  const Case& c = GetParam();
  phys_collision::collision_tasks::batches::Batches batches;
  RecordingCallback callback;
  const Pose lower;
  const Pose upper{Eigen::Vector3f(0, c.upper_height, 0), Eigen::Quaternionf::Identity()};
  if (c.upper_first) {
    // The margin is zero, so the contacts come from the overlap alone.
    push(batches, 7, c.upper, upper, c.lower, lower, 0.0f);
  } else {
    push(batches, 7, c.lower, lower, c.upper, upper, 0.0f);
  }
  // No shape container is needed, as these shapes all carry their dimensions by value.
  batches.execute(nullptr, callback);
  // Fatal, because the next line indexes the first report.
  ASSERT_EQ(callback.reports.size(), 1u);
  const auto& m = callback.reports[0].convex();
  // Checked before the depths: with no contacts the loop below would pass without testing
  // anything.
  ASSERT_EQ(m.count, c.contacts);
  // The normal points from the pair's second shape towards its first.
  const Eigen::Vector3f up(0, c.upper_first ? 1.0f : -1.0f, 0);
  EXPECT_TRUE(m.normal.isApprox(up, 1e-5f)) << m.normal.transpose();
  for (std::size_t k = 0; k < m.count; ++k) EXPECT_NEAR(m.contacts[k].depth, 0.01f, 1e-5f);
}

// Each row's name becomes part of its test's name, so names must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, CylinderAndPlanePairs,
    testing::Values(Case{"SphereOnCylinder", Cylinder{0.5f, 1.0f}, Sphere{0.5f}, 0.99f, true, 1},
                    Case{"CylinderUnderSphere", Cylinder{0.5f, 1.0f}, Sphere{0.5f}, 0.99f, false, 1},
                    Case{"CapsuleOnCylinder", Cylinder{0.5f, 1.0f}, Capsule{0.4f, 0.5f}, 1.39f, true, 1},
                    Case{"CylinderUnderCapsule", Cylinder{0.5f, 1.0f}, Capsule{0.4f, 0.5f}, 1.39f, false, 1},
                    Case{"CuboidOnCylinder", Cylinder{0.5f, 1.0f}, Cuboid{Eigen::Vector3f(0.2f, 0.5f, 0.2f)}, 0.99f,
                         true, 4},
                    Case{"CylinderUnderCuboid", Cylinder{0.5f, 1.0f}, Cuboid{Eigen::Vector3f(0.2f, 0.5f, 0.2f)}, 0.99f,
                         false, 4},
                    Case{"CylinderOnCylinder", Cylinder{0.5f, 1.0f}, Cylinder{0.5f, 0.5f}, 0.99f, true, 4},
                    Case{"CuboidOnPlane", InfinitePlane{}, Cuboid{Eigen::Vector3f(0.2f, 0.5f, 0.2f)}, 0.49f, true, 4},
                    Case{"PlaneUnderCuboid", InfinitePlane{}, Cuboid{Eigen::Vector3f(0.2f, 0.5f, 0.2f)}, 0.49f, false,
                         4},
                    Case{"CylinderOnPlane", InfinitePlane{}, Cylinder{0.5f, 0.3f}, 0.49f, true, 3},
                    Case{"PlaneUnderCylinder", InfinitePlane{}, Cylinder{0.5f, 0.3f}, 0.49f, false, 3}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
