// When a height-field pair's first four contacts leave the body free to tip: a penetrating
// contact outside their polygon, on ground that is not one plane under it.

#include <vector>

#include <Eigen/Core>
#include <gtest/gtest.h>

#include "phys_collision/concave_manifold/concave_manifold.hpp"
#include "phys_collision/concave_manifold/outside_picks.hpp"

namespace {

using namespace phys_collision::concave_manifold;

ConcaveContact at(float x, float z, float depth) {
  return {Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitY(), Eigen::Vector3f(x, -0.05f, z), depth, 0};
}

TEST(OutsidePicks, APenetratingPointOutsideTheCornersCountsOnlyOnGroundThatIsNotOnePlane) {
  // Picks: the corners of a 0.2 × 0.16 bottom tilted along x (depth 0.3 mm + 1 mm/m · x).
  const auto tilted = [](float x, float z) { return at(x, z, 3e-4f + 1e-3f * x); };
  const std::vector<ConcaveContact> picks{tilted(-0.1f, -0.08f), tilted(0.1f, 0.08f), tilted(0.1f, -0.08f),
                                          tilted(-0.1f, 0.08f)};
  struct Case {
    const char* name;
    std::vector<ConcaveContact> others;
    bool outside;
  };
  const Case cases[] = {
      {"one plane, a point beyond the rim", {tilted(0.15f, 0.0f), tilted(0.0f, 0.0f)}, false},
      {"bent, every point within the rim", {at(0.0f, 0.0f, 5e-4f), tilted(0.1f, 0.0f)}, false},
      {"bent, a point beyond the rim", {at(0.0f, 0.0f, 5e-4f), tilted(0.15f, 0.0f)}, true},
      {"bent, the point beyond the rim clear of the ground", {at(0.0f, 0.0f, 5e-4f), at(0.15f, 0.0f, -1e-4f)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ConcaveContact> contacts = picks;
    contacts.insert(contacts.end(), c.others.begin(), c.others.end());
    EXPECT_EQ(penetrating_contact_outside_picks(contacts, picks, 2e-4f), c.outside);
  }
}

}  // namespace
