/*
 * Checks box construction from unordered corners and box transformation, first against hand-worked
 * cases and then against a separate computation over all eight corners. Transformed boxes are
 * compared approximately, because rotation rounds.
 */
#include "phys_geom/aabb3.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using phys_geom::aabb3::Aabb3;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Aabb3, FromCornersOrdersEachAxisAndSkipsNaN) {
  // On z one input is NaN, so the other, 4, becomes both ends.
  const Aabb3 box = Aabb3::from_corners({1, -2, kNaN}, {-1, 3, 4});
  EXPECT_EQ(box.min, Eigen::Vector3f(-1, -2, 4));
  EXPECT_EQ(box.max, Eigen::Vector3f(1, 3, 4));
  // A default box is the zero box, not an inverted empty one.
  EXPECT_EQ(Aabb3{}, (Aabb3{Eigen::Vector3f::Zero(), Eigen::Vector3f::Zero()}));
}

TEST(Aabb3, TransformTrs) {
  const Aabb3 box{{-1, -2, -3}, {1, 2, 5}};
  // A quarter turn about z sends (x, y) to (−y, x), so the x and y extents trade places.
  const Eigen::Quaternionf quarter_z(Eigen::AngleAxisf(static_cast<float>(M_PI / 2), Eigen::Vector3f::UnitZ()));
  struct Case {
    const char* name;
    std::optional<Eigen::Vector3f> translation;
    std::optional<Eigen::Quaternionf> rotation;
    std::optional<Eigen::Vector3f> scale;
    Aabb3 expected;
  };
  const Case cases[] = {
      {"nothing", std::nullopt, std::nullopt, std::nullopt, box},
      {"negative scale swaps ends", std::nullopt, std::nullopt, Eigen::Vector3f(2, -1, 0.5f), {{-2, -2, -1.5f}, {2, 2, 2.5f}}},
      {"translation", Eigen::Vector3f(1, 1, -1), std::nullopt, std::nullopt, {{0, -1, -4}, {2, 3, 4}}},
      {"quarter turn about z", std::nullopt, quarter_z, std::nullopt, {{-2, -1, -3}, {2, 1, 5}}},
      // Scale first, then rotate, then translate.
      {"all three", Eigen::Vector3f(10, 0, 0), quarter_z, Eigen::Vector3f(1, 3, 1), {{4, -1, -3}, {16, 1, 5}}},
  };
  for (const Case& c : cases) {
    // In the "all three" case, scale widens y to −6..6, the turn makes that the x range, and the
    // translation moves it to 4..16. Another order would give a different box.
    const Aabb3 out = box.transform_trs(c.translation, c.rotation, c.scale);
    EXPECT_TRUE(out.min.isApprox(c.expected.min, 1e-6f)) << c.name << ": " << out.min.transpose();
    EXPECT_TRUE(out.max.isApprox(c.expected.max, 1e-6f)) << c.name << ": " << out.max.transpose();
  }
}

TEST(Aabb3, TransformTrsWithRotationEnclosesEveryCorner) {
  const Aabb3 box{{-1, 0, 2}, {3, 1, 4}};
  const Eigen::Quaternionf q(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, 2, -1).normalized()));
  // The negative y factor mirrors the box, so the rotated path must also cope with swapped ends.
  const Eigen::Vector3f t(0.5f, -1, 2), s(1, -2, 0.5f);
  const Aabb3 out = box.transform_trs(t, q, s);
  Eigen::Vector3f lo = Eigen::Vector3f::Constant(INFINITY), hi = Eigen::Vector3f::Constant(-INFINITY);
  for (int corner = 0; corner < 8; ++corner) {
    const Eigen::Vector3f p((corner & 1) ? 3 : -1, (corner & 2) ? 1 : 0, (corner & 4) ? 4 : 2);
    // Rotates through the quaternion product, whereas the code under test uses a rotation matrix.
    const Eigen::Vector3f moved = t + q * s.cwiseProduct(p);
    lo = lo.cwiseMin(moved);
    hi = hi.cwiseMax(moved);
  }
  EXPECT_TRUE(out.min.isApprox(lo, 1e-6f));
  EXPECT_TRUE(out.max.isApprox(hi, 1e-6f));
}

}  // namespace
