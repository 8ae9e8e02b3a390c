// The drag plane: where a ray meets the plane through the grabbed point.

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "tarvenapp/physdrag/drag_plane.hpp"

namespace tarvenapp::physdrag {
namespace {

TEST(DragPlane, TheRayMeetsThePlaneInFrontAndNeverAlongOrBehindIt) {
  struct Case {
    const char* name;
    Eigen::Vector3f origin, direction;
    std::optional<Eigen::Vector3f> target;
  };
  // The plane x = 1 through (1, 2, 3), facing +X (towards a camera at x > 1).
  const Eigen::Vector3f anchor{1, 2, 3}, normal = Eigen::Vector3f::UnitX();
  const float s = std::sqrt(0.5f);
  const Case cases[] = {
      {"straight on", {5, 0, 0}, {-1, 0, 0}, Eigen::Vector3f{1, 0, 0}},
      // From x = 5 at 45°: 4 along x, so 4 along z too.
      {"slanted", {5, 0, 0}, {-s, 0, s}, Eigen::Vector3f{1, 0, 4}},
      {"from the back side", {-1, 0, 0}, {1, 0, 0}, Eigen::Vector3f{1, 0, 0}},
      {"along the plane", {5, 0, 0}, {0, 0, 1}, std::nullopt},
      {"plane behind", {5, 0, 0}, {1, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto target = drag_plane_target({c.origin, c.direction}, anchor, normal);
    ASSERT_EQ(target.has_value(), c.target.has_value());
    if (target) {
      EXPECT_LT((*target - *c.target).norm(), 1e-5f) << target->transpose();
    }
  }
}

}  // namespace
}  // namespace tarvenapp::physdrag
