// Contacts of the pair kinds whose tests run inside their tasks, end to end through
// push and execute: normals from B towards A, contact points from A's position,
// depths positive for penetration, and pairs pushed in the reverse of their batch's
// order turned back.

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "narrow_phase_fixtures.hpp"
#include "phys_collision/collision_tasks/batches.hpp"

namespace pair_contacts_test {

namespace {

using namespace phys_collision::shapes::shape;
using phys_collision::collision_tasks::batches::Batches;
using phys_collision::convex_contact_manifold::ConvexContactManifold;
using namespace narrow_phase_fixtures;

// Checks contact manifolds against values worked out by hand, one table row per posed pair of
// shapes. A row is pushed into a Batches, execute runs the tests, and the RecordingCallback holds
// the reports that are then compared. The parameterised test does this with a fresh Batches per
// row, while the last test pushes the whole table before a single execute and finds each result by
// its pair id, which is the row's index. Both compare through expect_manifold, so a pair has to
// give the same numbers alone and in company.
constexpr float S = 0.70710677f;  // √½

/// A quarter turn about z: local x → world y, local y → world −x.
const Eigen::Quaternionf QUARTER_Z(S, 0.0f, 0.0f, S);
/// A quarter turn about y: local x → world −z, local y stays.
const Eigen::Quaternionf QUARTER_Y(S, 0.0f, S, 0.0f);

// The offset is in world axes and lies on the surface of the shape pushed first, also when the
// pair is turned back: PlaneBeforeSphere expects (2, 0, 0) on the plane, not the sphere's lowest
// point. In the capsule–plane rows feature_id tells the ends apart, 0 for the end at local +y and
// 1 for the one at −y.
struct Contact {
  Eigen::Vector3f offset;
  float depth;
  std::uint32_t feature_id;
};

struct Expected {
  // Where the centres give no direction the tester's fallback axis is expected: +y for coincident
  // spheres, the reverse of the cuboid's x axis for a sphere at its centre.
  Eigen::Vector3f normal;
  // B's position minus A's, unrotated: a sphere at (1, 2, 0) against a capsule at the origin gives
  // (−1, −2, 0).
  Eigen::Vector3f offset_b;
  // Compared slot by slot, so the order counts as well as the values.
  std::vector<Contact> contacts;
};

// One row of the table. Shape a is pushed first, so the rows named "Before" hold a pair in the
// reverse of its batch's order; turning it back negates the normal and offset_b and moves the
// contact onto the other surface.
struct Case {
  std::string name;
  Shape a;
  Pose pose_a;
  Shape b;
  Pose pose_b;
  // The gap must be strictly smaller than this for a report. An ellipsoid whose lowest point is
  // 0.25 above the plane gives nothing at margin 0.25, but at 0.3 it gives one contact of depth
  // −0.25.
  float margin;
  /// None: the pair is not reported.
  std::optional<Expected> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Case's namespace;
// failures then show the row's name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

Pose at(float x, float y, float z, Eigen::Quaternionf q = Eigen::Quaternionf::Identity()) {
  return {Eigen::Vector3f(x, y, z), q};
}

// Built on the first call and shared by both tests. As an example of a row,
// SpheresApartWithinTheMargin has centres 5 apart and radii 1 and 2, so the gap is 2 and the depth
// −2, inside the margin of 2.5. The normal is −(3, 4, 0) / 5, and the contact lies one radius of A
// from its centre, at (0.6, 0.8, 0).
const std::vector<Case>& cases() {
  static const std::vector<Case> all{
      // Sphere–sphere.
      {"SpheresWithCoincidentCentres", Sphere{1.0f}, at(2, 2, 2), Sphere{0.5f}, at(2, 2, 2), 0.0f,
       Expected{{0, 1, 0}, {0, 0, 0}, {{{0, -1, 0}, 1.5f, 0}}}},
      {"SpheresApartWithinTheMargin", Sphere{1.0f}, at(0, 0, 0), Sphere{2.0f}, at(3, 4, 0), 2.5f,
       Expected{{-0.6f, -0.8f, 0}, {3, 4, 0}, {{{0.6f, 0.8f, 0}, -2.0f, 0}}}},
      {"SpheresExactlyTheMarginApart", Sphere{1.0f}, at(0, 0, 0), Sphere{1.0f}, at(0, 2.5f, 0), 0.5f, std::nullopt},

      // Sphere–capsule.
      // The centre on the core segment: the normal is the reverse of the capsule's local x axis.
      {"SphereOnTheCapsuleCore", Sphere{0.25f}, at(0, 0.4f, 0), Capsule{1.0f, 0.5f}, at(0, 0, 0, QUARTER_Y), 0.0f,
       Expected{{0, 0, 1}, {0, -0.4f, 0}, {{{0, 0, -0.25f}, 0.75f, 0}}}},
      {"SphereBeyondTheCapsuleEnd", Sphere{0.5f}, at(1, 2, 0), Capsule{1.0f, 0.5f}, at(0, 0, 0), 1.0f,
       Expected{{S, S, 0}, {-1, -2, 0}, {{{-0.5f * S, -0.5f * S, 0}, 1.0f - std::sqrt(2.0f), 0}}}},
      {"CapsuleBeforeSphere", Capsule{1.0f, 0.5f}, at(0, 0, 0), Sphere{0.5f}, at(1, 2, 0), 1.0f,
       Expected{{-S, -S, 0}, {1, 2, 0}, {{{0.5f * S, 1.0f + 0.5f * S, 0}, 1.0f - std::sqrt(2.0f), 0}}}},

      // Sphere–plane.
      {"SphereRestingOnAPlane", Sphere{1.0f}, at(0, 1, 0), InfinitePlane{}, at(0, 0, 0), 0.01f,
       Expected{{0, 1, 0}, {0, -1, 0}, {{{0, -1, 0}, 0.0f, 0}}}},
      {"SphereTheMarginAboveAPlane", Sphere{1.0f}, at(0, 1.25f, 0), InfinitePlane{}, at(0, 0, 0), 0.25f, std::nullopt},
      {"SphereCentreBelowAPlane", Sphere{1.0f}, at(0, -0.5f, 0), InfinitePlane{}, at(0, 0, 0), 0.0f,
       Expected{{0, 1, 0}, {0, 0.5f, 0}, {{{0, -1, 0}, 1.5f, 0}}}},
      {"SphereBesideATurnedPlane", Sphere{1.0f}, at(-0.5f, 0, 0), InfinitePlane{}, at(0, 0, 0, QUARTER_Z), 0.0f,
       Expected{{-1, 0, 0}, {0.5f, 0, 0}, {{{1, 0, 0}, 0.5f, 0}}}},
      {"PlaneBeforeSphere", InfinitePlane{}, at(0, 0, 0), Sphere{1.0f}, at(2, 0.5f, 0), 0.0f,
       Expected{{0, -1, 0}, {2, 0.5f, 0}, {{{2, 0, 0}, 0.5f, 0}}}},

      // Sphere–cuboid.
      {"SphereAtTheCubeCentre", Sphere{0.5f}, at(1, 1, 1), Cuboid{Eigen::Vector3f(1, 1, 1)}, at(1, 1, 1), 0.0f,
       Expected{{-1, 0, 0}, {0, 0, 0}, {{{0.5f, 0, 0}, 1.5f, 0}}}},
      {"SphereCentreOnACuboidFace", Sphere{0.5f}, at(0, 2, 0), Cuboid{Eigen::Vector3f(1, 2, 3)}, at(0, 0, 0), 0.0f,
       Expected{{0, 1, 0}, {0, -2, 0}, {{{0, -0.5f, 0}, 0.5f, 0}}}},
      {"SphereNearACuboidEdge", Sphere{1.0f}, at(1.3f, 1.4f, 0), Cuboid{Eigen::Vector3f(1, 1, 1)}, at(0, 0, 0), 0.0f,
       Expected{{0.6f, 0.8f, 0}, {-1.3f, -1.4f, 0}, {{{-0.6f, -0.8f, 0}, 0.5f, 0}}}},
      // The closest point is the corner (1, 1, 1), 0.3 away along (2, 2, 1) / 3.
      {"SphereNearACuboidCorner", Sphere{1.0f}, at(1.2f, 1.2f, 1.1f), Cuboid{Eigen::Vector3f(1, 1, 1)}, at(0, 0, 0),
       0.0f,
       Expected{{2.0f / 3, 2.0f / 3, 1.0f / 3}, {-1.2f, -1.2f, -1.1f}, {{{-2.0f / 3, -2.0f / 3, -1.0f / 3}, 0.7f, 0}}}},
      {"SphereAboveATurnedCuboid", Sphere{1.0f}, at(0, 1.5f, 0), Cuboid{Eigen::Vector3f(1, 2, 3)},
       at(0, 0, 0, QUARTER_Z), 0.0f, Expected{{0, 1, 0}, {0, -1.5f, 0}, {{{0, -1, 0}, 0.5f, 0}}}},
      {"CuboidBeforeSphere", Cuboid{Eigen::Vector3f(1, 2, 3)}, at(0, 0, 0), Sphere{1.0f}, at(0, 0, 3.5f), 0.0f,
       Expected{{0, 0, -1}, {0, 0, 3.5f}, {{{0, 0, 3}, 0.5f, 0}}}},

      // Capsule–plane.
      {"CapsuleLyingOnAPlane", Capsule{1.0f, 0.5f}, at(0, 0.3f, 0, QUARTER_Z), InfinitePlane{}, at(0, 0, 0), 0.0f,
       Expected{{0, 1, 0}, {0, -0.3f, 0}, {{{-1, -0.5f, 0}, 0.2f, 0}, {{1, -0.5f, 0}, 0.2f, 1}}}},
      {"CapsuleStandingOnAPlane", Capsule{1.0f, 0.5f}, at(0, 1.2f, 0), InfinitePlane{}, at(0, 0, 0), 0.1f,
       Expected{{0, 1, 0}, {0, -1.2f, 0}, {{{0, -1.5f, 0}, 0.3f, 1}}}},
      {"CapsuleOfHalfHeightZero", Capsule{0.0f, 0.5f}, at(0, 0.4f, 0), InfinitePlane{}, at(0, 0, 0), 0.0f,
       Expected{{0, 1, 0}, {0, -0.4f, 0}, {{{0, -0.5f, 0}, 0.1f, 0}, {{0, -0.5f, 0}, 0.1f, 1}}}},
      {"CapsuleLyingBelowAPlane", Capsule{1.0f, 0.5f}, at(0, -0.2f, 0, QUARTER_Z), InfinitePlane{}, at(0, 0, 0), 0.0f,
       Expected{{0, 1, 0}, {0, 0.2f, 0}, {{{-1, -0.5f, 0}, 0.7f, 0}, {{1, -0.5f, 0}, 0.7f, 1}}}},
      {"PlaneBeforeCapsule", InfinitePlane{}, at(0, 0, 0), Capsule{1.0f, 0.5f}, at(0, 1.2f, 0), 0.1f,
       Expected{{0, -1, 0}, {0, 1.2f, 0}, {{{0, 0, 0}, 0.3f, 1}}}},

      // Ellipsoid–plane.
      {"RoundEllipsoidOverAPlane", Ellipsoid{Eigen::Vector3f(1, 1, 1)}, at(0, 0.5f, 0), InfinitePlane{}, at(0, 0, 0),
       0.0f, Expected{{0, 1, 0}, {0, -0.5f, 0}, {{{0, -1, 0}, 0.5f, 0}}}},
      {"LongEllipsoidHighOverAPlane", Ellipsoid{Eigen::Vector3f(2, 1, 1)}, at(0, 3, 0), InfinitePlane{}, at(0, 0, 0),
       0.1f, std::nullopt},
      {"LongEllipsoidStandingOnAPlane", Ellipsoid{Eigen::Vector3f(2, 1, 1)}, at(0, 1.5f, 0, QUARTER_Z), InfinitePlane{},
       at(0, 0, 0), 0.0f, Expected{{0, 1, 0}, {0, -1.5f, 0}, {{{0, -2, 0}, 0.5f, 0}}}},
      {"EllipsoidExactlyTheMarginAbove", Ellipsoid{Eigen::Vector3f(1, 1, 1)}, at(0, 1.25f, 0), InfinitePlane{},
       at(0, 0, 0), 0.25f, std::nullopt},
      {"EllipsoidJustWithinTheMargin", Ellipsoid{Eigen::Vector3f(1, 1, 1)}, at(0, 1.25f, 0), InfinitePlane{},
       at(0, 0, 0), 0.3f, Expected{{0, 1, 0}, {0, -1.25f, 0}, {{{0, -1, 0}, -0.25f, 0}}}},
      {"PlaneBeforeEllipsoid", InfinitePlane{}, at(0, 0, 0), Ellipsoid{Eigen::Vector3f(1, 1, 1)}, at(0, 0.5f, 0), 0.0f,
       Expected{{0, -1, 0}, {0, 0.5f, 0}, {{{0, 0, 0}, 0.5f, 0}}}},
  };
  return all;
}

// An absolute bound for lengths and unit vectors alike. The largest expected entry is 4, where
// neighbouring floats are about 4.8e-7 apart, so this leaves some four steps of rounding there and
// more near 1.
constexpr float TOLERANCE = 2e-6f;

void expect_vector(const Eigen::Vector3f& actual, const Eigen::Vector3f& expected, const std::string& what) {
  // A difference is compared, not bits, so a −0 left by negating a normal passes for 0.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], TOLERANCE) << what << " component " << i;
}

void expect_manifold(const ConvexContactManifold& actual, const Expected& expected) {
  expect_vector(actual.normal, expected.normal, "normal");
  expect_vector(actual.offset_b, expected.offset_b, "offset_b");
  // Stops before the loop indexes contacts that were not written. ASSERT leaves only this
  // function, so the calling test carries on after a failure here.
  ASSERT_EQ(actual.count, expected.contacts.size());
  for (std::size_t i = 0; i < expected.contacts.size(); ++i) {
    expect_vector(actual.contacts[i].offset, expected.contacts[i].offset, "contact offset");
    EXPECT_NEAR(actual.contacts[i].depth, expected.contacts[i].depth, TOLERANCE);
    // Ids are exact labels, so no tolerance applies.
    EXPECT_EQ(actual.contacts[i].feature_id, expected.contacts[i].feature_id);
  }
}

class PairContacts : public testing::TestWithParam<Case> {};

TEST_P(PairContacts, ReportsTheAnalyticManifold) {
  const Case& c = GetParam();
  Batches batches;
  RecordingCallback callback;
  // A non-zero id, so a report that merely kept a zero would be noticed below.
  push(batches, 7, c.a, c.pose_a, c.b, c.pose_b, c.margin);
  // No row uses a convex hull, so no shape container is needed; a row with a hull would need one
  // here.
  batches.execute(nullptr, callback);
  // Has to come before the dereference of c.expected below. An unreported pair means no report at
  // all, not a report with zero contacts.
  if (!c.expected) {
    EXPECT_TRUE(callback.reports.empty());
    return;
  }
  ASSERT_EQ(callback.reports.size(), 1u);
  EXPECT_EQ(callback.reports[0].pair_id, 7u);
  expect_manifold(callback.reports[0].convex(), *c.expected);
}

// Row names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(InTask, PairContacts, testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

TEST(PairContactsTogether, FullAndPartialChunksGiveEachPairItsOwnResult) {
  // Every case at once: several lanes per chunk and remainders of one to three
  // lanes, mixed flips; each pair's result is the one it gets alone.
  Batches batches;
  RecordingCallback callback;
  for (std::size_t i = 0; i < cases().size(); ++i) {
    const Case& c = cases()[i];
    // The row's index is the pair id, which is how the reports are matched to rows below.
    push(batches, i, c.a, c.pose_a, c.b, c.pose_b, c.margin);
  }
  batches.execute(nullptr, callback);
  // Keyed by id, so nothing here depends on the order in which the batches report. The pointers
  // refer to the callback's own reports, which must not change while the map is in use.
  std::map<std::uint64_t, const ConvexContactManifold*> reported;
  for (const Report& report : callback.reports) reported[report.pair_id] = &report.convex();
  for (std::size_t i = 0; i < cases().size(); ++i) {
    SCOPED_TRACE(cases()[i].name);
    const auto found = reported.find(i);
    // Fails both for a missing report and for one that should not exist, and keeps the next line
    // from dereferencing end().
    ASSERT_EQ(found != reported.end(), cases()[i].expected.has_value());
    if (cases()[i].expected) expect_manifold(*found->second, *cases()[i].expected);
  }
}

}  // namespace

}  // namespace pair_contacts_test
