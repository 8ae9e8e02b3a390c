// A plane's normal is its frame's y column. Evaluated in single precision from the
// float quaternion of a quarter turn, it is neither unit nor the axis: the z-up floor's
// pose, both components normalised to 0.70710683, gave (0, −1.19e-7, 1.00000012), and
// a tall stack leaned on it. The plane testers take the frame rounded once from double.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "narrow_phase_fixtures.hpp"
#include "phys_collision/collision_tasks/batches.hpp"
#include "phys_collision/collision_tasks/common.hpp"
#include "polygon_hulls.hpp"

namespace {

using namespace phys_collision::shapes::shape;
using namespace narrow_phase_fixtures;
using phys_collision::collision_tasks::common::Mat3x4;
using phys_collision::wide::QuatX4;
using Eigen::Quaternionf;
using Eigen::Vector3f;

const float HALF_ROOT = static_cast<float>(std::numbers::sqrt2 / 2.0);  // √½ rounded: 0.70710677

struct Orientation {
  std::string name;
  Quaternionf q;
  /// The exact image of ŷ, for the axis-aligned turns.
  std::optional<Vector3f> normal;
};

void PrintTo(const Orientation& o, std::ostream* os) { *os << o.name; }

const std::vector<Orientation> ORIENTATIONS = {
    {"Identity", Quaternionf::Identity(), Vector3f::UnitY()},
    {"QuarterTurnAboutX", Quaternionf(HALF_ROOT, HALF_ROOT, 0, 0), Vector3f::UnitZ()},
    // The collision stage's z-up floor: the quarter turn normalised in single precision.
    {"ZUpFloorPose", Quaternionf(HALF_ROOT, HALF_ROOT, 0, 0).normalized(), Vector3f::UnitZ()},
    {"QuarterTurnAboutMinusX", Quaternionf(HALF_ROOT, -HALF_ROOT, 0, 0), -Vector3f::UnitZ()},
    {"QuarterTurnAboutY", Quaternionf(HALF_ROOT, 0, HALF_ROOT, 0), Vector3f::UnitY()},
    {"QuarterTurnAboutZ", Quaternionf(HALF_ROOT, 0, 0, HALF_ROOT), -Vector3f::UnitX()},
    {"QuarterTurnAboutMinusZ", Quaternionf(HALF_ROOT, 0, 0, -HALF_ROOT), Vector3f::UnitX()},
    {"HalfTurnAboutX", Quaternionf(0, 1, 0, 0), -Vector3f::UnitY()},
    // A z-up plane turned a quarter about z by its own frame (w, x, y, z all ½).
    {"ZUpTurnedAboutItsNormal", Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), Vector3f::UnitZ()},
    {"Tilt", Quaternionf(Eigen::AngleAxisf(0.3f, Vector3f(1, 2, 3).normalized())), std::nullopt},
    {"SteepTilt", Quaternionf(Eigen::AngleAxisf(2.1f, Vector3f(-2, 0.5f, 1).normalized())), std::nullopt},
};

/// | |v| − 1 | in double, against one float ulp of 1.
double unit_error(const Vector3f& v) { return std::abs(v.cast<double>().norm() - 1.0); }

/// The normal's bits are the axis's, or it is unit to one ulp and along the
/// quaternion's own (single-precision) rotation of ŷ.
void expect_plane_normal(const Vector3f& n, const Orientation& o) {
  if (o.normal) {
    EXPECT_EQ(n, *o.normal) << n.transpose();
  } else {
    EXPECT_LE(unit_error(n), FLT_EPSILON) << n.transpose();
    EXPECT_TRUE(n.isApprox(o.q * Vector3f::UnitY(), 1e-6f)) << n.transpose();
  }
}

class PlaneFrame : public testing::TestWithParam<Orientation> {};

TEST_P(PlaneFrame, RoundedOnceIsUnitAndExactOnTheAxes) {
  const Orientation& o = GetParam();
  QuatX4 q;
  for (std::size_t lane = 0; lane < 4; ++lane) q.set_lane(lane, o.q);
  const Mat3x4 r = Mat3x4::from_quaternion_rounded(q);
  for (std::size_t lane = 0; lane < 4; ++lane) {
    expect_plane_normal(r.col1.lane(lane), o);
    const Eigen::Matrix3f expected = o.q.toRotationMatrix();
    for (const auto& [column, k] : {std::pair{r.col0.lane(lane), 0}, {r.col1.lane(lane), 1}, {r.col2.lane(lane), 2}}) {
      EXPECT_LE(unit_error(column), FLT_EPSILON) << "column " << k << ": " << column.transpose();
      EXPECT_TRUE(column.isApprox(expected.col(k), 1e-6f)) << "column " << k << ": " << column.transpose();
    }
  }
}

TEST_P(PlaneFrame, ItsYAxisAloneHasTheFramesBitsInTheLanesAsked) {
  const Orientation& o = GetParam();
  QuatX4 q;
  // The case's quaternion, the same unnormalised, and the zero quaternion.
  const std::vector<Quaternionf> lanes{o.q, Quaternionf(o.q.coeffs() * 3.0f), Quaternionf(0, 0, 0, 0), o.q};
  for (std::size_t lane = 0; lane < 4; ++lane) q.set_lane(lane, lanes[lane]);
  const Mat3x4 r = Mat3x4::from_quaternion_rounded(q);
  for (std::size_t lanes = 1; lanes <= 4; ++lanes) {
    const auto axis = Mat3x4::rounded_y_axis(q, lanes);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const Vector3f expected = lane < lanes ? r.col1.lane(lane) : Vector3f::Zero();
      const Vector3f got = axis.lane(lane);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got[k]), std::bit_cast<std::uint32_t>(expected[k]))
            << o.name << ", " << lanes << " lanes: lane " << lane << " entry " << k;
      }
    }
  }
}

/// Each shape rests 0.01 deep on a plane turned by the case's orientation: every
/// tester reports the plane's normal (pointing from the plane to the shape, the pair
/// pushed shape first) with the same bits.
TEST_P(PlaneFrame, EveryPlaneTesterReportsTheRoundedNormal) {
  const Orientation& o = GetParam();
  polygon_hulls::Hulls hulls;
  const Shape hull = ConvexHull{hulls.add(polygon_hulls::box(Vector3f::Constant(0.5f)))};
  // Shape, its orientation in the plane's frame, height of its centre above the plane.
  struct Resting {
    Shape shape;
    Quaternionf orientation;
    float height;
  };
  const Quaternionf lying(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Vector3f::UnitZ()));
  const std::vector<Resting> shapes = {
      {Sphere{0.5f}, Quaternionf::Identity(), 0.49f},
      {Capsule{0.3f, 0.2f}, lying, 0.19f},
      {Cuboid{Vector3f(0.2f, 0.5f, 0.3f)}, Quaternionf::Identity(), 0.49f},
      {Cylinder{0.5f, 0.3f}, Quaternionf::Identity(), 0.49f},
      {Ellipsoid{Vector3f(0.3f, 0.5f, 0.2f)}, Quaternionf::Identity(), 0.49f},
      {hull, Quaternionf::Identity(), 0.49f},
  };
  phys_collision::collision_tasks::batches::Batches batches;
  const Pose plane{Vector3f(0.2f, -0.1f, 0.3f), o.q};
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    const Pose shape{plane.position + o.q * Vector3f(0, shapes[k].height, 0), o.q * shapes[k].orientation};
    push(batches, k, shapes[k].shape, shape, InfinitePlane{}, plane, 0.0f, &hulls.container);
  }
  RecordingCallback callback;
  batches.execute(&hulls.container, callback);
  ASSERT_EQ(callback.reports.size(), shapes.size());
  for (const Report& report : callback.reports) {
    const auto& m = report.convex();
    ASSERT_GT(m.count, 0u) << "shape " << report.pair_id;
    SCOPED_TRACE("shape " + std::to_string(report.pair_id));
    expect_plane_normal(m.normal, o);
    for (std::size_t c = 0; c < m.count; ++c) EXPECT_NEAR(m.contacts[c].depth, 0.01f, 2e-5f) << "contact " << c;
  }
}

INSTANTIATE_TEST_SUITE_P(Orientations, PlaneFrame, testing::ValuesIn(ORIENTATIONS),
                         [](const testing::TestParamInfo<Orientation>& info) { return info.param.name; });

}  // namespace
