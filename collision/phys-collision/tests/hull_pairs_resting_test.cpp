// Shapes resting on convex hulls, and hulls resting on shapes, 0.01 deep, through
// the batches in both orders of the pair: how many contacts, at which depth and
// where. Flat faces give face contacts; a knife edge or a tip gives one.

#include <cstddef>
#include <numbers>
#include <optional>
#include <string>
#include <variant>

#include <gtest/gtest.h>
#include <Eigen/Core>
#include <Eigen/Geometry>

#include "narrow_phase_fixtures.hpp"
#include "phys_collision/collision_tasks/batches.hpp"
#include "polygon_hulls.hpp"

namespace hull_pairs_resting_test {

namespace {

using namespace phys_collision::shapes::shape;
using namespace narrow_phase_fixtures;
using Eigen::Quaternionf;
using Eigen::Vector3f;
using polygon_hulls::Polyhedron;

/// A hull to put into the container, with its shift.
struct HullPiece {
  Polyhedron polyhedron;
  std::optional<Vector3f> shift;
};

/// A primitive shape or a hull, turned by `orientation`.
struct Piece {
  std::variant<Shape, HullPiece> shape;
  Quaternionf orientation = Quaternionf::Identity();
};

struct Case {
  std::string name;
  /// The lower piece sits at the origin, the upper one at (0, upper_height, 0), where
  /// it reaches 0.01 below lower_top. Pushed as (upper, lower) when `upper_first`.
  Piece lower;
  Piece upper;
  float upper_height;
  float lower_top;
  bool upper_first;
  std::size_t contacts;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

Quaternionf about(const Vector3f& axis, double degrees) {
  return Quaternionf(Eigen::AngleAxisf(static_cast<float>(degrees * std::numbers::pi / 180.0), axis));
}

Piece hull(Polyhedron p, Quaternionf orientation = Quaternionf::Identity(),
           std::optional<Vector3f> shift = std::nullopt) {
  return {HullPiece{std::move(p), shift}, orientation};
}

Piece primitive(Shape s, Quaternionf orientation = Quaternionf::Identity()) { return {s, orientation}; }

const Polyhedron BOX = polygon_hulls::box(Vector3f::Constant(0.5f));
const Polyhedron SMALL_BOX = polygon_hulls::box(Vector3f::Constant(0.3f));
// Dihedral angle 2·atan(0.08) ≈ 9.1° at the knife edge; pyramid faces 2.9° off vertical.
const Polyhedron WEDGE = polygon_hulls::wedge(0.08f, 1.0f, 0.4f);
const Polyhedron PYRAMID = polygon_hulls::pyramid(0.05f, 1.0f);

class HullPairsResting : public testing::TestWithParam<Case> {};

TEST_P(HullPairsResting, ReportTheRestingContacts) {
  const Case& c = GetParam();
  polygon_hulls::Hulls hulls;
  const auto shape_of = [&](const Piece& piece) -> Shape {
    if (const auto* s = std::get_if<Shape>(&piece.shape)) return *s;
    const auto& h = std::get<HullPiece>(piece.shape);
    return ConvexHull{hulls.add(h.polyhedron, h.shift)};
  };
  const Shape lower = shape_of(c.lower);
  const Shape upper = shape_of(c.upper);
  const Pose lower_pose{Vector3f::Zero(), c.lower.orientation};
  const Pose upper_pose{Vector3f(0, c.upper_height, 0), c.upper.orientation};

  phys_collision::collision_tasks::batches::Batches batches;
  RecordingCallback callback;
  if (c.upper_first) {
    push(batches, 7, upper, upper_pose, lower, lower_pose, 0.0f, &hulls.container);
  } else {
    push(batches, 7, lower, lower_pose, upper, upper_pose, 0.0f, &hulls.container);
  }
  batches.execute(&hulls.container, callback);
  ASSERT_EQ(callback.reports.size(), 1u);
  const auto& m = callback.reports[0].convex();
  ASSERT_EQ(m.count, c.contacts);
  // The normal points from the pair's second shape towards its first; contacts lie
  // on the first shape: the upper one's bottom 0.01 below the lower top, or the
  // lower top itself.
  const Vector3f up(0, c.upper_first ? 1.0f : -1.0f, 0);
  EXPECT_TRUE(m.normal.isApprox(up, 1e-5f)) << m.normal.transpose();
  const Vector3f first_position = c.upper_first ? upper_pose.position : lower_pose.position;
  const float contact_y = c.lower_top - (c.upper_first ? 0.01f : 0.0f);
  for (std::size_t k = 0; k < m.count; ++k) {
    EXPECT_NEAR(m.contacts[k].depth, 0.01f, 2e-5f) << "contact " << k;
    EXPECT_NEAR((first_position + m.contacts[k].offset).y(), contact_y, 2e-5f) << "contact " << k;
  }
}

const Quaternionf LYING = about(Vector3f::UnitZ(), 90);
const Quaternionf UPSIDE_DOWN = about(Vector3f::UnitZ(), 180);

INSTANTIATE_TEST_SUITE_P(
    Cases, HullPairsResting,
    testing::Values(
        Case{"BoxHullOnPlane", primitive(InfinitePlane{}), hull(BOX), 0.49f, 0.0f, true, 4},
        Case{"PlaneUnderBoxHull", primitive(InfinitePlane{}), hull(BOX), 0.49f, 0.0f, false, 4},
        Case{"ShiftedBoxHullOnPlane", primitive(InfinitePlane{}),
             hull(BOX, Quaternionf::Identity(), Vector3f(0.3f, 0.2f, -0.1f)), 0.29f, 0.0f, true, 4},
        Case{"TurnedBoxHullOnPlane", primitive(InfinitePlane{}), hull(BOX, about(Vector3f::UnitY(), 30)), 0.49f, 0.0f,
             true, 4},
        Case{"WedgeOnItsKnifeEdgeOnPlane", primitive(InfinitePlane{}), hull(WEDGE), -0.01f, 0.0f, true, 1},
        Case{"PyramidOnItsTipOnPlane", primitive(InfinitePlane{}), hull(PYRAMID), -0.01f, 0.0f, true, 1},
        Case{"PlaneUnderPyramidTip", primitive(InfinitePlane{}), hull(PYRAMID), -0.01f, 0.0f, false, 1},
        Case{"BoxHullOnBoxHull", hull(BOX), hull(BOX), 0.99f, 0.5f, true, 4},
        Case{"SmallBoxHullOnBoxHull", hull(BOX), hull(SMALL_BOX), 0.79f, 0.5f, true, 4},
        Case{"BoxHullUnderSmallBoxHull", hull(BOX), hull(SMALL_BOX), 0.79f, 0.5f, false, 4},
        Case{"TurnedBoxHullOnBoxHull", hull(BOX), hull(SMALL_BOX, about(Vector3f::UnitY(), 45)), 0.79f, 0.5f, true, 4},
        Case{"WedgeOnBoxHull", hull(BOX), hull(WEDGE), 0.49f, 0.5f, true, 1},
        Case{"PyramidOnBoxHull", hull(BOX), hull(PYRAMID), 0.49f, 0.5f, true, 1},
        Case{"BoxHullUnderPyramid", hull(BOX), hull(PYRAMID), 0.49f, 0.5f, false, 1},
        Case{"CuboidOnBoxHull", hull(BOX), primitive(Cuboid{Vector3f::Constant(0.3f)}), 0.79f, 0.5f, true, 4},
        Case{"BoxHullUnderCuboid", hull(BOX), primitive(Cuboid{Vector3f::Constant(0.3f)}), 0.79f, 0.5f, false, 4},
        Case{"BoxHullOnCuboid", primitive(Cuboid{Vector3f::Constant(0.5f)}), hull(SMALL_BOX), 0.79f, 0.5f, true, 4},
        Case{"CuboidOnPyramidTip", hull(PYRAMID, UPSIDE_DOWN), primitive(Cuboid{Vector3f::Constant(0.3f)}), 0.29f, 0.0f,
             true, 1},
        Case{"SphereOnBoxHull", hull(BOX), primitive(Sphere{0.5f}), 0.99f, 0.5f, true, 1},
        Case{"BoxHullUnderSphere", hull(BOX), primitive(Sphere{0.5f}), 0.99f, 0.5f, false, 1},
        Case{"LyingCapsuleOnBoxHull", hull(BOX), primitive(Capsule{0.3f, 0.2f}, LYING), 0.69f, 0.5f, true, 2},
        Case{"BoxHullUnderLyingCapsule", hull(BOX), primitive(Capsule{0.3f, 0.2f}, LYING), 0.69f, 0.5f, false, 2},
        Case{"StandingCylinderOnBoxHull", hull(BOX), primitive(Cylinder{0.2f, 0.3f}), 0.69f, 0.5f, true, 4},
        Case{"BoxHullUnderStandingCylinder", hull(BOX), primitive(Cylinder{0.2f, 0.3f}), 0.69f, 0.5f, false, 4},
        Case{"LyingCylinderOnBoxHull", hull(BOX), primitive(Cylinder{0.3f, 0.2f}, LYING), 0.69f, 0.5f, true, 2}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace

}  // namespace hull_pairs_resting_test
