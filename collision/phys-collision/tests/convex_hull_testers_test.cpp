// The convex-hull pair testers one lane at a time: the contacts each kind of touch
// gives (face on face, edge or tip on face, primitives on hull faces), their depths,
// positions and feature ids, and what the margin keeps.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <set>

#include <gtest/gtest.h>
#include <Eigen/Core>
#include <Eigen/Geometry>

#include "pair_test_runner.hpp"
#include "phys_collision/collision_tasks/batches.hpp"
#include "phys_collision/collision_tasks/capsule_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/convex_hull_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/convex_hull_infinite_plane_tester.hpp"
#include "phys_collision/collision_tasks/cuboid_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/cylinder_convex_hull_tester.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"
#include "phys_collision/collision_tasks/sphere_convex_hull_tester.hpp"
#include "polygon_hulls.hpp"

namespace {

using namespace phys_collision;
using namespace phys_collision::collision_tasks;
using batches::PairItem;
using convex_contact_manifold::ConvexContactManifold;
using Eigen::Quaternionf;
using Eigen::Vector3f;
using pairs::FliplessPairWide;
using pairs::SphereIncludingPairWide;
using pairs::StandardPairWide;
using shapes::ConvexHullWide;
using shapes::shape::Capsule;
using shapes::shape::ConvexHull;
using shapes::shape::Cuboid;
using shapes::shape::Cylinder;
using shapes::shape::InfinitePlane;
using shapes::shape::Sphere;

using HullPlaneItem = PairItem<ConvexHull, InfinitePlane>;
using HullHullItem = PairItem<ConvexHull, ConvexHull>;
using CuboidHullItem = PairItem<Cuboid, ConvexHull>;
using CylinderHullItem = PairItem<Cylinder, ConvexHull>;
using CapsuleHullItem = PairItem<Capsule, ConvexHull>;
using SphereHullItem = PairItem<Sphere, ConvexHull>;

using HullPlaneRecord = StandardPairWide<ConvexHullWide, shapes::InfinitePlaneWide>;
using HullHullRecord = FliplessPairWide<ConvexHullWide>;
using CuboidHullRecord = StandardPairWide<shapes::CuboidWide, ConvexHullWide>;
using CylinderHullRecord = StandardPairWide<shapes::CylinderWide, ConvexHullWide>;
using CapsuleHullRecord = StandardPairWide<shapes::CapsuleWide, ConvexHullWide>;
using SphereHullRecord = SphereIncludingPairWide<ConvexHullWide>;

// Every test places A over B, so this is also the normal expected from a contact between flat
// faces: it points from B towards A. Side-on or edge contacts state their own normal.
const Vector3f UP = Vector3f::UnitY();

// The axis must have unit length, because Eigen's AngleAxis doesn't normalise it; the one slanted
// axis used below is normalised by its caller. Degrees become radians in double and are rounded to
// float once.
Quaternionf about(const Vector3f& axis, double degrees) {
  return Quaternionf(Eigen::AngleAxisf(static_cast<float>(degrees * std::numbers::pi / 180.0), axis));
}

/// A over B: A at `position_a` (B at the origin) with orientation `orientation_a`.
template <class A, class B>
PairItem<A, B> above(A a, B b, const Vector3f& position_a, float margin = 0.0f,
                     const Quaternionf& orientation_a = Quaternionf::Identity(),
                     const Quaternionf& orientation_b = Quaternionf::Identity()) {
  // Everything is passed in world axes. A hull shape holds only what `hulls.add` returned, so the
  // tester needs the container of that same `Hulls` object, which has to stay alive until the run
  // is over.
  PairItem<A, B> item;
  item.shape_a = a;
  item.shape_b = b;
  item.orientation_a = orientation_a;
  item.orientation_b = orientation_b;
  // The pair stores where B is as seen from A. With B at the origin that is the negated position
  // of A, and a contact's world point is therefore `position_a` plus its offset.
  item.offset_b = -position_a;
  item.margin = margin;
  return item;
}

// Duplicates collapse in the set. Comparing it with {0, 1, 2, 3} after asserting a count of four
// thus proves that the ids are distinct, whatever slots they came in.
std::set<std::uint32_t> feature_ids(const ConvexContactManifold& m) {
  std::set<std::uint32_t> ids;
  for (std::size_t k = 0; k < m.count; ++k) ids.insert(m.contacts[k].feature_id);
  return ids;
}

// With no contacts the loop checks nothing and passes, so callers assert the count first. Depth is
// positive for overlap and negative for a gap that the margin still covers.
void expect_depths(const ConvexContactManifold& m, float depth, float tolerance = 2e-5f) {
  for (std::size_t k = 0; k < m.count; ++k) EXPECT_NEAR(m.contacts[k].depth, depth, tolerance) << "contact " << k;
}

/// Every contact's offset (from A) has |x| = x, y = y and |z| = z.
void expect_corners(const ConvexContactManifold& m, float x, float y, float z) {
  // The checks on |x| and |z| alone would accept four copies of one corner. Recording the signs of
  // x and z and asking for as many quadrants as contacts makes each contact sit at a different
  // corner.
  std::set<std::pair<int, int>> quadrants;
  for (std::size_t k = 0; k < m.count; ++k) {
    const Vector3f& p = m.contacts[k].offset;
    EXPECT_NEAR(std::fabs(p.x()), x, 2e-5f) << "contact " << k;
    EXPECT_NEAR(p.y(), y, 2e-5f) << "contact " << k;
    EXPECT_NEAR(std::fabs(p.z()), z, 2e-5f) << "contact " << k;
    quadrants.insert({p.x() > 0, p.z() > 0});
  }
  EXPECT_EQ(quadrants.size(), m.count);
}

// The box arguments are half extents: BOX is a unit cube with its top face at y = 0.5, so an A
// whose bottom is at 0.49 overlaps it by 0.01. Most resting cases below are built on that sum.
const polygon_hulls::Polyhedron BOX = polygon_hulls::box(Vector3f::Constant(0.5f));
const polygon_hulls::Polyhedron SMALL_BOX = polygon_hulls::box(Vector3f::Constant(0.3f));
// The tip of the pyramid lies at the origin of its own frame and the body opens towards +y. The
// height of the origin is then the height of the tip, and a hull at height −0.02 is 0.02 deep.
const polygon_hulls::Polyhedron PYRAMID = polygon_hulls::pyramid(0.05f, 1.0f);
// The sharp edge lies at y = 0 and runs along z from −0.4 to 0.4, so here too the origin's height
// gives the depth.
const polygon_hulls::Polyhedron WEDGE = polygon_hulls::wedge(0.08f, 1.0f, 0.4f);
// Half a turn about z sends +y to −y. Applied to PYRAMID as shape B, it makes the tip point up at
// the world origin.
const Quaternionf UPSIDE_DOWN = about(Vector3f::UnitZ(), 180);
// A quarter turn about z sends the local +y axis to world −x. A capsule or cylinder, whose axis is
// local y, then lies along x with its +y end at negative x; the slot orders expected below follow
// from that.
const Quaternionf LYING = about(Vector3f::UnitZ(), 90);

// The bottom is at 0.49 − 0.5 = −0.01, which is 0.01 under the plane. Four candidates fit the four
// slots, so nothing has to be dropped and each id must equal its slot.
TEST(HullPlaneTester, BoxRestingFlatTouchesAtItsFourBottomCornersInTheOrderKept) {
  polygon_hulls::Hulls hulls;
  const auto item = above(ConvexHull{hulls.add(BOX)}, InfinitePlane{}, Vector3f(0, 0.49f, 0));
  const auto m = pair_test_runner::run_one<HullPlaneRecord>(item, 4, &hulls.container);
  ASSERT_EQ(m.count, 4u);
  expect_depths(m, 0.01f);
  expect_corners(m, 0.5f, -0.5f, 0.5f);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(m.contacts[k].feature_id, k);
  EXPECT_TRUE(m.normal.isApprox(UP));
}

struct PlaneCase {
  const char* name;
  polygon_hulls::Polyhedron hull;
  // Distance of the hull's origin from the plane, measured along the plane's normal and not along
  // world y, so that the tilted case keeps the same depth as the level one.
  float height;
  float margin;
  Quaternionf orientation;  // of both the hull and the plane
  std::size_t contacts;
  // Positive below the plane, negative above it: 0.55 over the plane with a half extent of 0.5
  // leaves a gap of 0.05, hence −0.05. It is not looked at where no contact is expected.
  float depth;
};

// A gap of 0.2 exceeds the margin of 0.1 and gives nothing, while a gap of 0.05 gives four
// contacts of negative depth. The 80-sided base shows the reduction to four slots, and the sharp
// hulls show that an edge or tip ends up as one contact.
TEST(HullPlaneTester, ContactsByHeightMarginAndFace) {
  const PlaneCase cases[] = {
      {"floating beyond the margin", BOX, 0.7f, 0.1f, Quaternionf::Identity(), 0, 0.0f},
      {"floating within the margin", BOX, 0.55f, 0.1f, Quaternionf::Identity(), 4, -0.05f},
      {"80-sided base", polygon_hulls::prism(80, 0.5f, 0.5f), 0.49f, 0.0f, Quaternionf::Identity(), 4, 0.01f},
      {"tilted plane and hull", BOX, 0.49f, 0.0f, about(Vector3f(1, 0, 1).normalized(), 30), 4, 0.01f},
      {"zero orientations count as the identity", BOX, 0.49f, 0.0f, Quaternionf(0, 0, 0, 0), 4, 0.01f},
      {"knife edge", WEDGE, -0.01f, 0.0f, Quaternionf::Identity(), 1, 0.01f},
      {"tip", PYRAMID, -0.02f, 0.0f, Quaternionf::Identity(), 1, 0.02f},
  };
  for (const PlaneCase& c : cases) {
    SCOPED_TRACE(c.name);
    polygon_hulls::Hulls hulls;
    // Quaternion (0, 0, 0, 0) is no rotation, so the expected normal is set to UP directly. The
    // tester is still handed the zero orientations and has to treat both as the identity.
    const Vector3f up = c.orientation.coeffs().isZero() ? UP : Vector3f(c.orientation * UP);
    auto item =
        above(ConvexHull{hulls.add(c.hull)}, InfinitePlane{}, c.height * up, c.margin, c.orientation, c.orientation);
    const auto m = pair_test_runner::run_one<HullPlaneRecord>(item, 4, &hulls.container);
    ASSERT_EQ(m.count, c.contacts);
    // This runs even for the case without contacts: the plane tester is expected to write its
    // normal whether or not a contact exists. The hull-on-hull and cuboid tests further down
    // expect the opposite when separated.
    EXPECT_TRUE(m.normal.isApprox(up, 1e-6f)) << m.normal.transpose();
    expect_depths(m, c.depth);
    // Each contact lies on the hull's bottom, depth below the plane.
    for (std::size_t k = 0; k < m.count; ++k) {
      EXPECT_NEAR((c.height * up + m.contacts[k].offset).dot(up), -c.depth, 2e-5f) << "contact " << k;
    }
  }
}

// The corners of the small facet are 0.03·√2 ≈ 0.042 from their mean, under 0.1·0.71 = 0.071, so
// beside the centre of mass they become one contact. Those of the wider facet are 0.141 away,
// which is over the limit, and stay four.
TEST(HullPlaneTester, ASmallFacetBesideTheCentreOfMassIsOneContactWhileASupportKeepsItsCorners) {
  // Lengths of the hull's own ∛V (0.71 for the small-faced frustums, 0.093 for the
  // slab): a facet whose points' mean lies 0.2·∛V or more from under the centre of
  // mass, and whose points all lie within 0.1·∛V of that mean, is one contact at the
  // mean. Every other pair merges within 0.08 of its size estimate, here 0.02.
  struct Case {
    const char* name;
    polygon_hulls::Polyhedron hull;
    float bottom;  // the lowest face's height in the hull's frame
    std::size_t contacts;
    Vector3f centre;  // of the contacts, each at |x − centre.x| = half.x and |z| = half.z
    Vector3f half;
  };
  const Case cases[] = {
      // A facet of side 0.06 0.4 to the side of a pointed hull: the hull leans on
      // something else, and the facet pushes up at one place, its centre.
      {"a small facet beside the centre of mass", polygon_hulls::frustum(0.03f, 0.5f, 1.0f, 0.4f), 0.0f, 1,
       Vector3f(0.4f, 0, 0), Vector3f::Zero()},
      // The same facet under it: the support polygon of a body resting on it.
      {"a small facet under the centre of mass", polygon_hulls::frustum(0.03f, 0.5f, 1.0f), 0.0f, 4, Vector3f::Zero(),
       Vector3f(0.03f, 0, 0.03f)},
      // Corners 0.14 from their centre, beside the centre of mass: a support polygon still.
      {"a wider facet beside the centre of mass", polygon_hulls::frustum(0.1f, 0.5f, 1.0f, 0.4f), 0.0f, 4,
       Vector3f(0.4f, 0, 0), Vector3f(0.1f, 0, 0.1f)},
      // A slab of 1 × 0.2 × 0.004 on its long narrow face keeps the two ends of that edge.
      {"a slab lying on its edge", polygon_hulls::box(Vector3f(0.5f, 0.1f, 0.002f)), -0.1f, 2, Vector3f(0, -0.1f, 0),
       Vector3f(0.5f, 0, 0.002f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    polygon_hulls::Hulls hulls;
    // Lifting the hull by −bottom and then lowering it by 0.001 puts its lowest face 0.001 under
    // the plane. For the slab that is 0.1 − 0.001 = 0.099.
    const auto item = above(ConvexHull{hulls.add(c.hull)}, InfinitePlane{}, Vector3f(0, -c.bottom - 0.001f, 0));
    const auto m = pair_test_runner::run_one<HullPlaneRecord>(item, 4, &hulls.container);
    ASSERT_EQ(m.count, c.contacts);
    expect_depths(m, 0.001f);
    for (std::size_t k = 0; k < m.count; ++k) {
      const Vector3f& at = m.contacts[k].offset;
      // The centre is subtracted before taking the absolute value, so one expected half size
      // serves both sides. With a half size of zero this says that the single contact is at the
      // centre itself.
      EXPECT_NEAR(std::fabs(at.x() - c.centre.x()), c.half.x(), 2e-5f) << "contact " << k;
      EXPECT_NEAR(at.y(), c.bottom, 2e-5f) << "contact " << k;
      EXPECT_NEAR(std::fabs(at.z()), c.half.z(), 2e-5f) << "contact " << k;
    }
  }
}

// Both ends of the edge are equally deep. The contact has to be at one of these vertices, not at
// the middle of the edge, and moving the hull by 0.2 in x shows that the stored shift is carried
// into the offset.
TEST(HullPlaneTester, KnifeEdgeContactSitsAtTheDeepestVertex) {
  polygon_hulls::Hulls hulls;
  const auto item = above(ConvexHull{hulls.add(WEDGE, Vector3f(0.2f, 0, 0))}, InfinitePlane{}, Vector3f(0, -0.03f, 0));
  const auto m = pair_test_runner::run_one<HullPlaneRecord>(item, 4, &hulls.container);
  ASSERT_EQ(m.count, 1u);
  EXPECT_EQ(m.contacts[0].feature_id, 0u);
  EXPECT_NEAR(m.contacts[0].depth, 0.03f, 1e-6f);
  // The first deepest vertex, (0, 0, −0.4) of the stored frame, moved by the shift.
  EXPECT_TRUE(m.contacts[0].offset.isApprox(Vector3f(0.2f, 0, -0.4f), 1e-6f)) << m.contacts[0].offset.transpose();
}

TEST(HullPlaneTester, LanesPastThePairCountStayWithoutContacts) {
  polygon_hulls::Hulls hulls;
  const auto resting = above(ConvexHull{hulls.add(BOX)}, InfinitePlane{}, Vector3f(0, 0.49f, 0));
  // Two identical pairs fill lanes 0 and 1 of a four-lane batch. Both would produce four contacts,
  // so any contact in lanes 2 and 3 could come only from the unused lanes.
  const HullPlaneItem items[] = {resting, resting};
  const auto wide = pair_test_runner::run<HullPlaneRecord>(std::span<const HullPlaneItem>(items), &hulls.container);
  for (std::size_t slot = 0; slot < 4; ++slot) {
    EXPECT_TRUE(wide.contact_exists[slot].lane(0) && wide.contact_exists[slot].lane(1));
    EXPECT_FALSE(wide.contact_exists[slot].lane(2) || wide.contact_exists[slot].lane(3));
  }
}

// The cube's bottom face, half size 0.3, lies wholly inside the hull's face of half size 0.5. The
// contacts are the cube's own corners, with ids 0 to 3, and are placed on the cube's face at y =
// −0.3.
TEST(CuboidHullTester, CubeOnALargeFaceTouchesAtItsCorners) {
  polygon_hulls::Hulls hulls;
  const auto item = above(Cuboid{Vector3f::Constant(0.3f)}, ConvexHull{hulls.add(BOX)}, Vector3f(0, 0.79f, 0));
  const auto m = pair_test_runner::run_one<CuboidHullRecord>(item, 4, &hulls.container);
  ASSERT_EQ(m.count, 4u);
  expect_depths(m, 0.01f);
  expect_corners(m, 0.3f, -0.3f, 0.3f);
  EXPECT_EQ(feature_ids(m), (std::set<std::uint32_t>{0, 1, 2, 3}));
}

// Here the hull's face is the smaller one, so the contacts are at its corners in x and z, yet y =
// −0.5 shows that they still lie on the cube's face.
TEST(CuboidHullTester, CubeOnASmallerFaceTouchesAtTheFaceCorners) {
  polygon_hulls::Hulls hulls;
  const auto item = above(Cuboid{Vector3f::Constant(0.5f)}, ConvexHull{hulls.add(SMALL_BOX)}, Vector3f(0, 0.79f, 0));
  const auto m = pair_test_runner::run_one<CuboidHullRecord>(item, 4, &hulls.container);
  ASSERT_EQ(m.count, 4u);
  expect_depths(m, 0.01f);
  expect_corners(m, 0.3f, -0.5f, 0.3f);
  // The cube's own corners, which carry ids 0 to 3 in the test above, are outside this face. Ids
  // from 256 up keep points found on the hull's edges apart from them.
  for (std::uint32_t id : feature_ids(m)) EXPECT_GE(id, 256u) << "an edge's leaving point";
}

// After the 30 degree turn each cube corner reaches 0.546 in x or z, past the hull's 0.45, and the
// hull's corners are outside the cube's face as well. The common area is an octagon of eight
// crossings, of which four may stay.
TEST(CuboidHullTester, CubeTurnedOnAFaceKeepsFourOfTheOutlineCrossings) {
  polygon_hulls::Hulls hulls;
  const auto item =
      above(Cuboid{Vector3f::Constant(0.4f)}, ConvexHull{hulls.add(polygon_hulls::box({0.45f, 0.5f, 0.45f}))},
            Vector3f(0, 0.89f, 0), 0.0f, about(UP, 30));
  const auto m = pair_test_runner::run_one<CuboidHullRecord>(item, 4, &hulls.container);
  ASSERT_EQ(m.count, 4u);
  expect_depths(m, 0.01f);
  for (std::size_t k = 0; k < m.count; ++k) {
    const Vector3f world = Vector3f(0, 0.89f, 0) + m.contacts[k].offset;
    EXPECT_NEAR(world.y(), 0.49f, 2e-5f);
    EXPECT_LE(std::max(std::fabs(world.x()), std::fabs(world.z())), 0.45f + 2e-5f) << "inside the hull face";
    // Turning the world point back by 30 degrees gives it in the cube's frame, where the face is
    // an axis-aligned square again. No translation is needed, since the cube is moved along y
    // only.
    const Vector3f local = about(UP, -30) * world;
    EXPECT_LE(std::max(std::fabs(local.x()), std::fabs(local.z())), 0.4f + 2e-5f) << "inside the cube face";
  }
}

// The tip is at the world origin and the cube's bottom at 0.29 − 0.3 = −0.01. A tip has no face to
// clip against, so one contact with id 0 is expected, on the cube's face right above the tip.
TEST(CuboidHullTester, CubeOnATipGetsTheRefinedSingleContact) {
  polygon_hulls::Hulls hulls;
  const auto item = above(Cuboid{Vector3f::Constant(0.3f)}, ConvexHull{hulls.add(PYRAMID)}, Vector3f(0, 0.29f, 0), 0.0f,
                          Quaternionf::Identity(), UPSIDE_DOWN);
  const auto m = pair_test_runner::run_one<CuboidHullRecord>(item, 4, &hulls.container);
  ASSERT_EQ(m.count, 1u);
  EXPECT_EQ(m.contacts[0].feature_id, 0u);
  EXPECT_NEAR(m.contacts[0].depth, 0.01f, 2e-5f);
  EXPECT_TRUE(m.contacts[0].offset.isApprox(Vector3f(0, -0.3f, 0), 1e-4f)) << m.contacts[0].offset.transpose();
}

// The gap is 0.9 − 0.3 − 0.5 = 0.1, twice the margin. A pair without contacts must leave the
// normal as the runner set it, here (1, 0, 0), a value that a real contact of this pair would not
// give.
TEST(CuboidHullTester, SeparatedLanesWriteNothing) {
  polygon_hulls::Hulls hulls;
  const auto item = above(Cuboid{Vector3f::Constant(0.3f)}, ConvexHull{hulls.add(BOX)}, Vector3f(0, 0.9f, 0), 0.05f);
  const auto wide =
      pair_test_runner::run<CuboidHullRecord>(std::span<const CuboidHullItem>(&item, 1), &hulls.container);
  for (std::size_t slot = 0; slot < 4; ++slot) EXPECT_FALSE(wide.contact_exists[slot].any());
  EXPECT_EQ(wide.normal.lane(0), Vector3f::UnitX()) << "the untouched initial normal";
}

// The same layout as the small cuboid on a large face, with a hull as A: the vertices of A's face
// are the contacts, and their ids are 0 to 3.
TEST(HullHullTester, SmallFaceInsideALargeOneTouchesAtItsVertices) {
  polygon_hulls::Hulls hulls;
  const auto item = above(ConvexHull{hulls.add(SMALL_BOX)}, ConvexHull{hulls.add(BOX)}, Vector3f(0, 0.79f, 0));
  const auto m = pair_test_runner::run_one<HullHullRecord>(item, 4, &hulls.container);
  ASSERT_EQ(m.count, 4u);
  expect_depths(m, 0.01f);
  expect_corners(m, 0.3f, -0.3f, 0.3f);
  EXPECT_EQ(feature_ids(m), (std::set<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_TRUE(m.normal.isApprox(UP, 1e-6f));
}

// The length is 0.2, so the limit is 1.2·0.2 = 0.24: a depth of 0.23 still gives four contacts and
// 0.25 gives one. Both sides of the limit are tried to pin the switch down.
TEST(HullHullTester, AHullSunkDeeperThanItsOwnLengthIsOneContactAtItsMean) {
  // A cube of side 0.2 (its length ∛V) pressed down into a cube of side 1: its face keeps
  // its corners down to 1.2 times its length, deeper it is one contact under its centre.
  struct Sunk {
    float depth;
    std::size_t count;
  };
  for (const Sunk c : {Sunk{0.01f, 4}, Sunk{0.2f, 4}, Sunk{0.23f, 4}, Sunk{0.25f, 1}, Sunk{0.4f, 1}}) {
    SCOPED_TRACE(c.depth);
    polygon_hulls::Hulls hulls;
    // The top of the large cube is at 0.5 and the small one has a half extent of 0.1, hence 0.6 −
    // depth. At the deepest case the way up is 0.4 and the way sideways 0.5 + 0.1 = 0.6, so up
    // remains the shortest exit.
    const Vector3f position(0, 0.6f - c.depth, 0);
    const auto item = above(ConvexHull{hulls.add(polygon_hulls::box(Vector3f::Constant(0.1f)))},
                            ConvexHull{hulls.add(BOX)}, position);
    const auto m = pair_test_runner::run_one<HullHullRecord>(item, 4, &hulls.container);
    ASSERT_EQ(m.count, c.count);
    expect_depths(m, c.depth);
    EXPECT_TRUE(m.normal.isApprox(UP, 1e-5f)) << m.normal.transpose();
    if (c.count == 4) {
      expect_corners(m, 0.1f, -0.1f, 0.1f);
    } else {
      EXPECT_LT(Eigen::Vector2f(m.contacts[0].offset.x(), m.contacts[0].offset.z()).norm(), 1e-5f);
    }
  }
}

// Two equal squares turned by 45 degrees share an octagon, and every corner of one is outside the
// other. All contacts must therefore come from edge crossings, eight candidates for four slots.
TEST(HullHullTester, FacesCrossedAtFortyFiveDegreesKeepFourOfTheCrossings) {
  polygon_hulls::Hulls hulls;
  const auto item =
      above(ConvexHull{hulls.add(BOX)}, ConvexHull{hulls.add(BOX)}, Vector3f(0, 0.99f, 0), 0.0f, about(UP, 45));
  const auto m = pair_test_runner::run_one<HullHullRecord>(item, 4, &hulls.container);
  ASSERT_EQ(m.count, 4u);
  expect_depths(m, 0.01f);
  for (std::size_t k = 0; k < m.count; ++k) {
    const Vector3f world = Vector3f(0, 0.99f, 0) + m.contacts[k].offset;
    EXPECT_NEAR(world.y(), 0.49f, 2e-5f);
    EXPECT_LE(std::max(std::fabs(world.x()), std::fabs(world.z())), 0.5f + 2e-5f);
    // The outline of the turned square is |x| + |z| = 0.5·√2 ≈ 0.707. Together with the bound on
    // the larger coordinate above, this keeps each contact inside both faces.
    EXPECT_LE(std::fabs(world.x()) + std::fabs(world.z()), 0.5f * std::numbers::sqrt2_v<float> + 2e-5f);
  }
}

// The 40-sided face of radius 0.4 fits inside the box's face, so its 40 vertices are the
// candidates. A radius of 0.4 for each kept contact shows that they are vertices of the outline,
// not averaged points.
TEST(HullHullTester, FortySidedFaceOnABoxKeepsFourContacts) {
  polygon_hulls::Hulls hulls;
  const auto item = above(ConvexHull{hulls.add(polygon_hulls::prism(40, 0.4f, 0.2f))}, ConvexHull{hulls.add(BOX)},
                          Vector3f(0, 0.69f, 0));
  const auto m = pair_test_runner::run_one<HullHullRecord>(item, 4, &hulls.container);
  ASSERT_EQ(m.count, 4u);
  expect_depths(m, 0.01f);
  for (std::size_t k = 0; k < m.count; ++k) {
    EXPECT_NEAR(Eigen::Vector2f(m.contacts[k].offset.x(), m.contacts[k].offset.z()).norm(), 0.4f, 1e-4f);
  }
}

// The limit is strict: a pair is kept only when its depth is greater than −margin. The values are
// exact in float, so rounding can't decide the case, and raising the margin by 0.001 brings back
// four contacts of depth −0.125.
TEST(HullHullTester, DepthExactlyMinusTheMarginIsSkipped) {
  polygon_hulls::Hulls hulls;
  const auto a = ConvexHull{hulls.add(BOX)};
  const auto b = ConvexHull{hulls.add(BOX)};
  // Separated by exactly 0.125 (every value exact in binary).
  const auto at_margin = above(a, b, Vector3f(0, 1.125f, 0), 0.125f);
  const auto wide =
      pair_test_runner::run<HullHullRecord>(std::span<const HullHullItem>(&at_margin, 1), &hulls.container);
  for (std::size_t slot = 0; slot < 4; ++slot) EXPECT_FALSE(wide.contact_exists[slot].any());
  EXPECT_EQ(wide.normal.lane(0), Vector3f::UnitX()) << "the untouched initial normal";

  const auto m =
      pair_test_runner::run_one<HullHullRecord>(above(a, b, Vector3f(0, 1.125f, 0), 0.126f), 4, &hulls.container);
  ASSERT_EQ(m.count, 4u);
  expect_depths(m, -0.125f, 1e-6f);
}

// Although the knife edge lies flat along the face, it gives one contact and not one at each end.
// The hulls are set off from the centre in x or z, so the result doesn't depend on the two centres
// being in line.
TEST(HullHullTester, KnifeEdgeAndTipGetOneContactAtThePenetration) {
  struct Sharp {
    const char* name;
    polygon_hulls::Polyhedron hull;
    Vector3f position;
    float depth;
  };
  const Sharp cases[] = {{"knife edge", WEDGE, {0.1f, 0.47f, 0}, 0.03f}, {"tip", PYRAMID, {-0.2f, 0.48f, 0.1f}, 0.02f}};
  for (const Sharp& c : cases) {
    SCOPED_TRACE(c.name);
    polygon_hulls::Hulls hulls;
    const auto item = above(ConvexHull{hulls.add(c.hull)}, ConvexHull{hulls.add(BOX)}, c.position);
    const auto m = pair_test_runner::run_one<HullHullRecord>(item, 4, &hulls.container);
    ASSERT_EQ(m.count, 1u);
    EXPECT_EQ(m.contacts[0].feature_id, 0u);
    EXPECT_NEAR(m.contacts[0].depth, c.depth, 2e-5f);
    EXPECT_TRUE(m.normal.isApprox(UP, 1e-5f)) << m.normal.transpose();
    // The sharp feature is at the hull's own y, for instance 0.47 = 0.5 − 0.03. The contact must
    // be there, on A's surface, and not on the box's face at 0.5.
    EXPECT_NEAR((c.position + m.contacts[0].offset).y(), 0.5f - c.depth, 2e-5f) << "on the sharp feature";
  }
}

// Cylinder and capsule take the half length first and then the radius: the cap is at 0.69 − 0.2 =
// 0.49. A round cap has no vertices, so four points on its rim stand for it.
TEST(CylinderHullTester, StandingOnALargeFaceTouchesAtFourRimPoints) {
  polygon_hulls::Hulls hulls;
  const auto item = above(Cylinder{0.2f, 0.3f}, ConvexHull{hulls.add(BOX)}, Vector3f(0, 0.69f, 0));
  const auto m = pair_test_runner::run_one<CylinderHullRecord>(item, 4, &hulls.container);
  ASSERT_EQ(m.count, 4u);
  expect_depths(m, 0.01f);
  EXPECT_EQ(feature_ids(m), (std::set<std::uint32_t>{0, 1, 2, 3}));
  for (std::size_t k = 0; k < m.count; ++k) {
    EXPECT_NEAR(m.contacts[k].offset.y(), -0.2f, 2e-5f);
    EXPECT_NEAR(Eigen::Vector2f(m.contacts[k].offset.x(), m.contacts[k].offset.z()).norm(), 0.3f, 2e-5f);
  }
}

// The face's edges are 0.25 from the axis and its corners about 0.354, so a rim of radius 0.3 cuts
// each edge twice, at ±√(0.09 − 0.0625) ≈ ±0.166 along it. Each kept point has to satisfy both the
// circle and the edge.
TEST(CylinderHullTester, StandingOnASmallerFaceTouchesWhereTheRimCrossesItsEdges) {
  polygon_hulls::Hulls hulls;
  const auto item = above(Cylinder{0.2f, 0.3f}, ConvexHull{hulls.add(polygon_hulls::box({0.25f, 0.5f, 0.25f}))},
                          Vector3f(0, 0.69f, 0));
  const auto m = pair_test_runner::run_one<CylinderHullRecord>(item, 4, &hulls.container);
  ASSERT_EQ(m.count, 4u);
  expect_depths(m, 0.01f);
  for (std::size_t k = 0; k < m.count; ++k) {
    const Vector3f& p = m.contacts[k].offset;
    EXPECT_NEAR(Eigen::Vector2f(p.x(), p.z()).norm(), 0.3f, 2e-5f);
    EXPECT_NEAR(std::max(std::fabs(p.x()), std::fabs(p.z())), 0.25f, 2e-5f) << "on a face edge";
  }
}

// The side touches along a line of half length 0.3, cut to the face. On the shorter face the ends
// move in to ±0.2, so two contacts are expected in both cases, and the other two slots stay empty.
TEST(CylinderHullTester, LyingOnAFaceTouchesAtTheEndsOfItsSideLine) {
  struct Lying {
    const char* name;
    polygon_hulls::Polyhedron hull;
    float end;  // |x| of the two contacts
  };
  const Lying cases[] = {{"face longer than the cylinder", BOX, 0.3f},
                         {"face shorter than the cylinder", polygon_hulls::box({0.2f, 0.5f, 0.5f}), 0.2f}};
  for (const Lying& c : cases) {
    SCOPED_TRACE(c.name);
    polygon_hulls::Hulls hulls;
    const auto item = above(Cylinder{0.3f, 0.2f}, ConvexHull{hulls.add(c.hull)}, Vector3f(0, 0.69f, 0), 0.0f, LYING);
    const auto m = pair_test_runner::run_one<CylinderHullRecord>(item, 4, &hulls.container);
    ASSERT_EQ(m.count, 2u);
    expect_depths(m, 0.01f);
    EXPECT_EQ(m.contacts[0].feature_id, 0u);
    EXPECT_EQ(m.contacts[1].feature_id, 1u);
    // The axis runs along −x: slot 0 (the leaving bound, t = +end) sits at x = −end.
    // The refined normal is off +y by about 1e-3 rad on the curved side, and the side
    // line through the deepest point moves with it.
    EXPECT_LT((m.contacts[0].offset - Vector3f(-c.end, -0.2f, 0)).norm(), 5e-4f) << m.contacts[0].offset.transpose();
    EXPECT_LT((m.contacts[1].offset - Vector3f(c.end, -0.2f, 0)).norm(), 5e-4f) << m.contacts[1].offset.transpose();
  }
}

// The tip is 0.1 off the cylinder's axis but well within the cap's radius of 0.3. The depth is
// again 0.2 − 0.19 = 0.01, as the cap is flat and the distance from its centre doesn't matter.
TEST(CylinderHullTester, CapOnATipGetsTheRefinedSingleContact) {
  polygon_hulls::Hulls hulls;
  const auto item = above(Cylinder{0.2f, 0.3f}, ConvexHull{hulls.add(PYRAMID)}, Vector3f(0.1f, 0.19f, 0), 0.0f,
                          Quaternionf::Identity(), UPSIDE_DOWN);
  const auto m = pair_test_runner::run_one<CylinderHullRecord>(item, 4, &hulls.container);
  ASSERT_EQ(m.count, 1u);
  EXPECT_EQ(m.contacts[0].feature_id, 0u);
  EXPECT_NEAR(m.contacts[0].depth, 0.01f, 2e-5f);
}

TEST(SphereHullTester, DepthAndNormalAtKnownPlaces) {
  struct SphereCase {
    const char* name;
    Vector3f position;
    float margin;
    bool present;
    float depth;
    Vector3f normal;
  };
  // Moving from the edge by 0.19/√2 in both x and y puts the sphere's centre 0.19 from it. With a
  // radius of 0.2 the depth is 0.01, the same as over the face.
  const float diagonal = 0.5f + 0.19f / std::numbers::sqrt2_v<float>;
  const SphereCase cases[] = {
      {"over a face", {0.1f, 0.69f, -0.2f}, 0.0f, true, 0.01f, UP},
      {"over an edge", {diagonal, diagonal, 0.1f}, 0.0f, true, 0.01f, Vector3f(1, 1, 0).normalized()},
      {"within the margin", {0, 0.75f, 0}, 0.1f, true, -0.05f, UP},
      {"beyond the margin", {0, 0.85f, 0}, 0.1f, false, 0.0f, UP},
  };
  for (const SphereCase& c : cases) {
    SCOPED_TRACE(c.name);
    polygon_hulls::Hulls hulls;
    const auto item = above(Sphere{0.2f}, ConvexHull{hulls.add(BOX)}, c.position, c.margin);
    const auto m = pair_test_runner::run_one<SphereHullRecord>(item, 1, &hulls.container);
    ASSERT_EQ(m.count, c.present ? 1u : 0u);
    // Without a contact there is no depth, normal or offset to compare.
    if (!c.present) continue;
    EXPECT_NEAR(m.contacts[0].depth, c.depth, 1e-4f);
    EXPECT_TRUE(m.normal.isApprox(c.normal, 1e-3f)) << m.normal.transpose();
    // The contact lies on the sphere's surface, one radius from its centre against the normal, and
    // not on the hull.
    EXPECT_TRUE(m.contacts[0].offset.isApprox(-0.2f * c.normal, 1e-3f)) << m.contacts[0].offset.transpose();
  }
}

// With both centres at one point there is no direction between them to start from, yet the tester
// must find the nearest face. Leaving along x takes 1.0 + 0.1 = 1.1, less than along y or z.
TEST(SphereHullTester, SphereAtTheHullCentreFindsTheShallowestExit) {
  polygon_hulls::Hulls hulls;
  const auto item =
      above(Sphere{0.1f}, ConvexHull{hulls.add(polygon_hulls::box({1.0f, 2.0f, 3.0f}))}, Vector3f::Zero());
  const auto m = pair_test_runner::run_one<SphereHullRecord>(item, 1, &hulls.container);
  ASSERT_EQ(m.count, 1u);
  EXPECT_NEAR(m.contacts[0].depth, 1.1f, 1e-4f);
  // The faces at +x and −x are equally near, so either sign of the normal is right.
  EXPECT_NEAR(std::fabs(m.normal.x()), 1.0f, 1e-4f) << m.normal.transpose();
}

// The lying capsule spans ±0.3 along x. Set at x = 0.4 it reaches from 0.1 to 0.7 while the face
// ends at 0.5, so one end is cut back to 0.5 − 0.4 = 0.1. Standing upright, both ends of the
// clipped line fall together and one contact remains.
TEST(CapsuleHullTester, LyingAndStandingOnAFace) {
  struct CapsuleCase {
    const char* name;
    Vector3f position;
    Quaternionf orientation;
    // Slot 0 is the axis's −y end, which LYING turns to +x. That is the reverse of the cylinder's
    // order above, where slot 0 is at −x.
    std::vector<Vector3f> offsets;  // slot order
  };
  const CapsuleCase cases[] = {
      {"lying inside the face", {0, 0.69f, 0}, LYING, {{0.3f, -0.2f, 0}, {-0.3f, -0.2f, 0}}},
      {"overhanging an edge", {0.4f, 0.69f, 0}, LYING, {{0.1f, -0.2f, 0}, {-0.3f, -0.2f, 0}}},
      {"standing upright", {0, 0.99f, 0}, Quaternionf::Identity(), {{0, -0.5f, 0}}},
  };
  for (const CapsuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    polygon_hulls::Hulls hulls;
    const auto item = above(Capsule{0.3f, 0.2f}, ConvexHull{hulls.add(BOX)}, c.position, 0.0f, c.orientation);
    const auto m = pair_test_runner::run_one<CapsuleHullRecord>(item, 2, &hulls.container);
    ASSERT_EQ(m.count, c.offsets.size());
    expect_depths(m, 0.01f);
    for (std::size_t k = 0; k < m.count; ++k) {
      // The id is the slot number, so the two ends of a lying capsule can be told apart by their
      // ids.
      EXPECT_EQ(m.contacts[k].feature_id, k);
      EXPECT_TRUE(m.contacts[k].offset.isApprox(c.offsets[k], 1e-4f)) << m.contacts[k].offset.transpose();
    }
  }
}

// The tip meets the capsule's side 0.1 from its middle, inside the half length of 0.3, where the
// depth is 0.2 − 0.19 = 0.01. The tolerance is ten times that of the flat cuboid and cylinder caps
// on a tip.
TEST(CapsuleHullTester, CapsuleOnATipGetsTheRefinedSingleContact) {
  polygon_hulls::Hulls hulls;
  const auto item =
      above(Capsule{0.3f, 0.2f}, ConvexHull{hulls.add(PYRAMID)}, Vector3f(0.1f, 0.19f, 0), 0.0f, LYING, UPSIDE_DOWN);
  const auto m = pair_test_runner::run_one<CapsuleHullRecord>(item, 2, &hulls.container);
  ASSERT_EQ(m.count, 1u);
  EXPECT_EQ(m.contacts[0].feature_id, 0u);
  EXPECT_NEAR(m.contacts[0].depth, 0.01f, 2e-4f) << m.normal.transpose();
}

}  // namespace

namespace {

/// Calls the test of `Record` on one item, on a manifold whose four masks are set
/// and whose normal is (0, 0, 1) beforehand.
template <class Record, class Item>
convex_contact_manifold::Convex4ContactManifoldWide run_on_marked_manifold(const Item& item,
                                                                           const polygon_hulls::Hulls& hulls) {
  // The record is filled from one item, so only lane 0 describes a real pair. The context is then
  // built from the record's own fields, which is why the record has to be written first.
  Record record;
  pairs::write_wide(record, &item, 1);
  const collision_tasks::traits::PairTestContext context{
      record.margin, 1, &hulls.container, record.offset_b, record.orientation_a, record.orientation_b};
  convex_contact_manifold::Convex4ContactManifoldWide manifold;
  // Set masks make a tester that clears a slot distinguishable from one that doesn't touch it,
  // which a manifold cleared beforehand would hide. The normal (0, 0, 1) does the same for writes
  // to the normal.
  for (auto& exists : manifold.contact_exists) exists = wide::M32x4::all_true();
  manifold.normal = wide::Vec3x4::splat(Vector3f::UnitZ());
  // The tester is chosen by the wide shape types of the record, so the same helper serves both the
  // capsule and the cylinder.
  collision_tasks::traits::PairWideTest<decltype(record.shape_a), decltype(record.shape_b)>::test(
      record.shape_a, record.shape_b, context, manifold);
  return manifold;
}

// Both shapes are 1.5 − 0.2 − 0.5 = 0.8 clear of the box, far beyond the margin of 0.05. The test
// fixes what each tester writes on its early way out, on which a caller's own clearing of the
// manifold depends.
TEST(HullTesters, SeparatedBeyondTheMarginEverywhere) {
  polygon_hulls::Hulls hulls;
  const ConvexHull box{hulls.add(BOX)};
  // The capsule tester clears its two masks and nothing else.
  const auto capsule = run_on_marked_manifold<CapsuleHullRecord>(
      above(Capsule{0.3f, 0.2f}, box, Vector3f(0, 1.5f, 0), 0.05f, LYING), hulls);
  EXPECT_FALSE(capsule.contact_exists[0].any() || capsule.contact_exists[1].any());
  // A capsule gives at most two contacts, so slots 2 and 3 are not its to write. A caller that
  // reads four slots must clear these itself.
  EXPECT_TRUE(capsule.contact_exists[2].all() && capsule.contact_exists[3].all());
  EXPECT_EQ(capsule.normal.lane(0), Vector3f::UnitZ());
  // The cylinder tester leaves everything to the caller's cleared masks.
  const auto cylinder =
      run_on_marked_manifold<CylinderHullRecord>(above(Cylinder{0.2f, 0.3f}, box, Vector3f(0, 1.5f, 0), 0.05f), hulls);
  // The masks are still set in every lane although no contact exists. A caller that skips the
  // clearing would take old values for contacts.
  for (const auto& exists : cylinder.contact_exists) EXPECT_TRUE(exists.all());
  EXPECT_EQ(cylinder.normal.lane(0), Vector3f::UnitZ());
}

}  // namespace
