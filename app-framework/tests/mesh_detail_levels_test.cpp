#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "app_framework/mesh/detail_levels.hpp"

namespace {

using namespace app_framework::mesh;

/// The distance of a point from a shape's true surface.
using SurfaceDistance = std::function<double(const Eigen::Vector3d&)>;

SurfaceDistance sphere_surface(double r) {
  return [r](const Eigen::Vector3d& p) { return std::abs(p.norm() - r); };
}
/// Points within r of the segment from −h to +h on Y.
SurfaceDistance capsule_surface(double r, double h) {
  return [r, h](const Eigen::Vector3d& p) {
    return std::abs((p - Eigen::Vector3d(0, std::clamp(p.y(), -h, h), 0)).norm() - r);
  };
}
/// The solid cylinder |y| ≤ h, √(x² + z²) ≤ r, through its signed distance.
SurfaceDistance cylinder_surface(double r, double h) {
  return [r, h](const Eigen::Vector3d& p) {
    const Eigen::Vector2d d(std::hypot(p.x(), p.z()) - r, std::abs(p.y()) - h);
    return std::abs(std::min(d.maxCoeff(), 0.0) + d.cwiseMax(0.0).norm());
  };
}

/// The largest distance from the surface over a 24-step barycentric grid of every triangle.
double measured_deviation(const Mesh& mesh, const SurfaceDistance& distance) {
  constexpr int steps = 24;
  double largest = 0.0;
  std::visit(
      [&](const auto& list) {
        for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
          const Eigen::Vector3d a = mesh.positions[list[t]].template cast<double>();
          const Eigen::Vector3d b = mesh.positions[list[t + 1]].template cast<double>();
          const Eigen::Vector3d c = mesh.positions[list[t + 2]].template cast<double>();
          for (int i = 0; i <= steps; ++i)
            for (int j = 0; i + j <= steps; ++j)
              largest = std::max(largest, distance(a + (b - a) * i / steps + (c - a) * j / steps));
        }
      },
      *mesh.indices);
  return largest;
}

struct DeviationCase {
  std::string name;
  Mesh mesh;
  float formula;
  SurfaceDistance surface;
};

// The formula bounds the true largest distance and is within 10 % of it: the grid finds
// the worst point to a fraction of a step, and the bounds are tight for near-regular faces.
TEST(MeshDetailLevels, EachPrimitiveDeviationBoundsTheMeasuredDistanceClosely) {
  const DeviationCase cases[] = {
      {"capsule 32 x 16", capsule(0.05f, 0.1f), capsule_deviation(0.05f, {}), capsule_surface(0.05, 0.1)},
      {"capsule 16 x 8", capsule(1.0f, 0.5f, {16, 8}), capsule_deviation(1.0f, {16, 8}), capsule_surface(1, 0.5)},
      {"capsule 8 x 4", capsule(1.0f, 0.5f, {8, 4}), capsule_deviation(1.0f, {8, 4}), capsule_surface(1, 0.5)},
      {"capsule 6 x 4 with 2 rings", capsule(2.0f, 1.0f, {6, 4, 2}), capsule_deviation(2.0f, {6, 4, 2}),
       capsule_surface(2, 1)},
      {"ball-like capsule 12 x 6", capsule(1.0f, 0.0f, {12, 6}), capsule_deviation(1.0f, {12, 6}),
       capsule_surface(1, 0)},
      {"cylinder 32", cylinder(1.0f, 0.5f), cylinder_deviation(1.0f, {}), cylinder_surface(1, 0.5)},
      {"cylinder 6 x 3", cylinder(0.3f, 0.2f, {6, 3}), cylinder_deviation(0.3f, {6, 3}), cylinder_surface(0.3, 0.2)},
      {"icosphere 5", icosphere(1.0f, 5).value(), icosphere_deviation(1.0f, 5), sphere_surface(1)},
      {"icosphere 2", icosphere(0.5f, 2).value(), icosphere_deviation(0.5f, 2), sphere_surface(0.5)},
      {"icosphere 1", icosphere(1.0f, 1).value(), icosphere_deviation(1.0f, 1), sphere_surface(1)},
      {"icosahedron", icosphere(1.0f, 0).value(), icosphere_deviation(1.0f, 0), sphere_surface(1)},
  };
  for (const DeviationCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double measured = measured_deviation(c.mesh, c.surface);
    EXPECT_GE(c.formula, measured * (1 - 1e-5)) << "measured " << measured;
    EXPECT_LE(c.formula, measured * 1.1) << "measured " << measured;
  }
  // By hand: the icosahedron's faces are r·(1 − √(1 − (4/3)·sin²(atan(2)/2))) = 0.205346 r
  // inside the sphere (its inradius over circumradius is 0.794654); a 32-sided cylinder's
  // sides are 1 − cos(π/32) = 0.0048153 r inside.
  EXPECT_NEAR(icosphere_deviation(1.0f, 0), 0.205346f, 1e-5f);
  EXPECT_NEAR(cylinder_deviation(1.0f, {}), 0.0048153f, 1e-6f);
}

struct ChainCase {
  std::string name;
  Mesh full;
  std::vector<DetailLevel> levels;
  std::size_t count;
};

// Each chain is real re-tessellations with the full mesh's layout, coarser and farther
// from the surface at every step.
TEST(MeshDetailLevels, ChainsGetCoarserWithGrowingDeviationAndKeepTheLayout) {
  const ChainCase cases[] = {
      {"capsule", capsule(0.05f, 0.1f), capsule_detail_levels(0.05f, 0.1f), 5},
      {"capsule of 12 longitudes", capsule(1.0f, 1.0f, {12, 6}), capsule_detail_levels(1.0f, 1.0f, {12, 6}), 2},
      {"cylinder", cylinder(0.05f, 0.1f), cylinder_detail_levels(0.05f, 0.1f), 5},
      {"icosphere", icosphere(1.0f, 5).value(), icosphere_detail_levels(1.0f, 5), 4},
      {"icosahedron", icosphere(1.0f, 0).value(), icosphere_detail_levels(1.0f, 0), 0},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.levels.size(), c.count);
    std::size_t elements = c.full.element_count();
    float deviation = 0.0f;
    for (const DetailLevel& level : c.levels) {
      EXPECT_EQ(level.mesh.layout_key(), c.full.layout_key());
      EXPECT_TRUE(level.mesh.validate());
      EXPECT_LT(level.mesh.element_count(), elements);
      EXPECT_GT(level.deviation, deviation);
      elements = level.mesh.element_count();
      deviation = level.deviation;
    }
  }
  // The capsule chain: 24 × 12, 16 × 8, 12 × 6, 8 × 4 and 6 × 4 (two bands a hemisphere at
  // least): the last has 3 + 1 + 2 rows of 7 vertices.
  const auto capsules = capsule_detail_levels(0.05f, 0.1f);
  EXPECT_EQ(capsules.back().mesh.vertex_count(), 7u * 6u);
  EXPECT_FLOAT_EQ(capsules[1].deviation, capsule_deviation(0.05f, {16, 8}));
}

TEST(MeshDetailLevels, ALevelOfAnotherLayoutFailsValidation) {
  Mesh mesh = capsule(1.0f, 1.0f);
  mesh.detail_levels = capsule_detail_levels(1.0f, 1.0f);
  EXPECT_TRUE(mesh.validate());
  mesh.detail_levels[2].mesh.tangents.clear();
  ASSERT_FALSE(mesh.validate());
  EXPECT_EQ(mesh.validate().error().text, "detail level 2 of the mesh differs from it in topology or vertex layout");
}

}  // namespace
