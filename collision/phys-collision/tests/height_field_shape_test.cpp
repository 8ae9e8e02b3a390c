#include "phys_collision/height_field/shape.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "ray_cases.hpp"

namespace phys_collision::height_field::shape {
namespace {

using Eigen::Vector3f;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

HeightField flat_unit_cell() { return *HeightField::new_basic(2, 2, std::vector<float>{0, 0, 0, 0}, 1, 1); }

TEST(HeightFieldBuild, SingleFlatCell) {
  const HeightField f = flat_unit_cell();
  EXPECT_EQ(f.cell_bound(0, 0), (std::pair<float, float>{0.0f, 0.0f}));
  EXPECT_EQ(f.offset(), Vector3f(0.5f, 0, 0.5f));
  EXPECT_EQ(f.compute_aabb().min, Vector3f(-0.5f, 0, -0.5f));
  EXPECT_EQ(f.compute_aabb().max, Vector3f(0.5f, 0, 0.5f));
  EXPECT_EQ(f.compute_volume(), 0.0f);
}

TEST(HeightFieldBuild, Errors) {
  const std::vector<float> four(4, 0.0f), three(3, 0.0f), five(5, 0.0f);
  struct Case {
    std::size_t rows, columns;
    const std::vector<float>* heights;
    float dx, dz;
    HeightFieldConstructError error;
  };
  const Case cases[] = {
      {1, 5, &five, 1, 1, HeightFieldConstructError::InvalidResolution},
      {2, 1, &four, 1, 1, HeightFieldConstructError::InvalidResolution},
      {2, 2, &three, 1, 1, HeightFieldConstructError::InvalidHeightsLength},
      {2, 2, &five, 1, 1, HeightFieldConstructError::InvalidHeightsLength},
      {2, 2, &four, 0, 1, HeightFieldConstructError::InvalidCellSize},
      {2, 2, &four, 1, -2, HeightFieldConstructError::InvalidCellSize},
      {1, 5, &five, 0, 1, HeightFieldConstructError::InvalidCellSize},  // cell size is checked first
      {2, 2, &three, 1, 0, HeightFieldConstructError::InvalidCellSize},
  };
  for (const Case& c : cases) {
    const auto built = HeightField::new_basic(c.rows, c.columns, *c.heights, c.dx, c.dz);
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error(), c.error) << debug(c.error);
  }
  EXPECT_EQ(debug(HeightFieldConstructError::InvalidResolution), "InvalidResolution");
  EXPECT_EQ(debug(HeightFieldConstructError::InvalidHeightsLength), "InvalidHeightsLength");
  EXPECT_EQ(debug(HeightFieldConstructError::InvalidCellSize), "InvalidCellSize");
}

TEST(HeightFieldBuild, ExtremesAndCellBoundsIgnoreNan) {
  // 3 columns × 2 rows, row-major.
  const auto f = *HeightField::new_basic(2, 3, std::vector<float>{0, 1, 2, 3, NaN, 5}, 2, 0.5f);
  EXPECT_EQ(f.min_height(), 0.0f);
  EXPECT_EQ(f.max_height(), 5.0f);
  EXPECT_EQ(f.cell_bound(0, 0), (std::pair<float, float>{0.0f, 3.0f}));
  EXPECT_EQ(f.cell_bound(1, 0), (std::pair<float, float>{1.0f, 5.0f}));
  EXPECT_EQ(f.offset(), Vector3f(2, 0, 0.25f));
  EXPECT_EQ(f.compute_aabb().min, Vector3f(-2, 0, -0.25f));
  EXPECT_EQ(f.compute_aabb().max, Vector3f(2, 5, 0.25f));
}

TEST(HeightFieldTriangles, CellSplitAndOrientation) {
  const auto f = *HeightField::new_basic(2, 3, std::vector<float>{0, 1, 2, 3, 4, 5}, 2, 0.5f);
  ASSERT_FALSE(f.get_triangles(2, 0).has_value());  // column count − 1
  ASSERT_FALSE(f.get_triangles(0, 1).has_value());  // row count − 1
  const auto cell = *f.get_triangles(1, 0);
  // p(c, r) = (2c − 2, h, 0.5r − 0.25).
  EXPECT_EQ(cell[0].a, Vector3f(0, 1, -0.25f));
  EXPECT_EQ(cell[0].b, Vector3f(2, 2, -0.25f));
  EXPECT_EQ(cell[0].c, Vector3f(0, 4, 0.25f));
  EXPECT_EQ(cell[1].a, Vector3f(0, 4, 0.25f));
  EXPECT_EQ(cell[1].b, Vector3f(2, 2, -0.25f));
  EXPECT_EQ(cell[1].c, Vector3f(2, 5, 0.25f));

  const HeightField flat = flat_unit_cell();
  const auto flat_cell = flat.get_triangles(0, 0);
  for (const auto& t : *flat_cell) {
    const Vector3f n = (t.b - t.a).cross(t.c - t.a);
    EXPECT_LT(n.y(), 0.0f);
    EXPECT_EQ(n.x(), 0.0f);
    EXPECT_EQ(n.z(), 0.0f);
  }
}

/// Ray cases against a height field: distances to 1e-5, normals to 1e-5.
void check_rays(const HeightField& f, std::initializer_list<ray_cases::RayCase> cases) {
  ray_cases::check_rays(f, cases, {.distance = 1e-5f, .normal = 1e-5f});
}

TEST(HeightFieldRaycast, FlatCell) {
  check_rays(flat_unit_cell(), {
      {"from above", {{0, 1, 0}, {0, -1, 0}}, false, 10, 1.0f, {0, 1, 0}},
      {"from below", {{0, -1, 0}, {0, 1, 0}}, false, 10, 1.0f, {0, -1, 0}},
      {"on the surface", {{0.2f, 0, -0.1f}, {0, -1, 0}}, false, 10, 0.0f, {0, 1, 0}},
      {"on the surface, discarded", {{0.2f, 0, -0.1f}, {0, -1, 0}}, true, 10, std::nullopt},
      {"misses the box", {{2, 1, 0}, {0, -1, 0}}, false, 10, std::nullopt},
      {"ends before the box", {{0, 1, 0}, {0, -1, 0}}, false, 0.5f, std::nullopt},
      {"slanted", {{-0.4f, 0.3f, 0}, {0.6f, -0.8f, 0}}, true, 10, 0.375f, {0, 1, 0}},
  });
}

TEST(HeightFieldRaycast, WalksCellsAndCullsByHeight) {
  // 5 × 5 points, cell size 1, grid from −2 to 2. Column 3 (x = 1) is a wall of height 1,
  // so the cell between x = 0 and x = 1 rises along y = x.
  std::vector<float> heights(25, 0.0f);
  for (std::size_t r = 0; r < 5; ++r) heights[r * 5 + 3] = 1.0f;
  const auto f = *HeightField::new_basic(5, 5, heights, 1, 1);
  const float s = std::sqrt(0.5f);
  const float d5 = 1.0f / std::sqrt(5.0f);
  check_rays(f, {
      {"horizontal into the slope", {{-3, 0.5f, 0.25f}, {1, 0, 0}}, true, 100, 3.5f, {-s, s, 0}},
      {"horizontal from +x into the far side", {{3, 0.5f, -1.5f}, {-1, 0, 0}}, true, 100, 1.5f, {s, s, 0}},
      {"horizontal over every cell", {{-3, 1.5f, 0.25f}, {1, 0, 0}}, true, 100, std::nullopt},
      {"down at a shallow angle onto the flat part", {{-3, 1, 0.3f}, {2 * d5, -d5, 0}}, true, 100,
       std::sqrt(5.0f), {0, 1, 0}},
      {"down onto the wall's far side", {{1.5f, 2, 1.5f}, {0, -1, 0}}, true, 100, 1.5f, {s, s, 0}},
      {"diagonal across cells onto the flat part", {{-2.5f, 0.4f, -2.5f}, {0.3f, -0.1f, std::sqrt(0.9f)}}, true, 100,
       4.0f, {0, 1, 0}},
      {"diagonal across cells into the slope", {{-2.5f, 0.5f, -2.5f}, {0.6f, -0.1f, std::sqrt(0.63f)}}, true, 100,
       3.0f / 0.7f, {-s, s, 0}},
  });
}

TEST(HeightFieldRaycast, RaysAlongAGridLineMeetTheSurface) {
  // 41 × 41 samples 0.1 apart over ±2, a ramp 0.3·(x + 2)/4. x = −1.1f lies 2e-8 short
  // of the sample line x9 = 0.1f·9 − 2, and (x + 2)/0.1f rounds up to 9: the ray starts
  // in cell 8, not 9.
  std::vector<float> heights;
  for (int r = 0; r < 41; ++r) {
    for (int c = 0; c < 41; ++c) heights.push_back(0.3f * static_cast<float>(c) / 40.0f);
  }
  const auto f = *HeightField::new_basic(41, 41, heights, 0.1f, 0.1f);
  const Eigen::Vector3f up = Eigen::Vector3f(-0.0075f, 0.1f, 0).normalized();
  check_rays(f, {
      {"down along x = -1.1", {{-1.1f, 1.3f, 1.15f}, {0, -1, 0}}, false, 10, 1.3f - 0.0675f, up},
      {"down along x = -1.1, z = 0.3", {{-1.1f, 1.3f, 0.3f}, {0, -1, 0}}, false, 10, 1.3f - 0.0675f, up},
      // 0.2 − 0.8t = 0.075·(0.9 + 0.6t).
      {"slanted, starting over x = -1.1", {{-1.1f, 0.2f, 0.3f}, {0.6f, -0.8f, 0}}, false, 10, 0.1325f / 0.845f, up},
  });
}

}  // namespace
}  // namespace phys_collision::height_field::shape
