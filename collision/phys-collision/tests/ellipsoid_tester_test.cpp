// Ellipsoid pairs: one refined contact per pair, whatever the partner. Checked on the
// cases whose answer is known and on random poses against the closed-form signed
// distances and support heights of both shapes.

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "analytic_sdf.hpp"
#include "hull_fixtures.hpp"
#include "least_overlap.hpp"
#include "narrow_phase_fixtures.hpp"
#include "pair_test_runner.hpp"
#include "phys_collision/collision_tasks/batches.hpp"
#include "phys_collision/collision_tasks/ellipsoid_tester.hpp"
#include "phys_collision/collision_tasks/pair_item.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"
#include "phys_collision/shapes/container.hpp"
#include "phys_collision/shapes/convex_hull.hpp"

namespace {

using namespace phys_collision::shapes::shape;
using namespace pair_test_runner;
using narrow_phase_fixtures::Pose;
using phys_collision::collision_tasks::batches::PairItem;
using phys_collision::collision_tasks::pairs::EllipsoidWide;
using phys_collision::collision_tasks::pairs::FliplessPairWide;
using phys_collision::collision_tasks::pairs::SphereIncludingPairWide;
using phys_collision::collision_tasks::pairs::StandardPairWide;
using phys_collision::convex_contact_manifold::ConvexContactManifold;
using phys_collision::shapes::container::ShapeContainer;
using phys_collision::shapes::triangle::Triangle;
namespace shapes = phys_collision::shapes;

using SphereEllipsoid = PairItem<Sphere, Ellipsoid>;
using SphereEllipsoidRecord = SphereIncludingPairWide<EllipsoidWide>;

SphereEllipsoid sphere_and_ellipsoid(float radius, const Eigen::Vector3f& semi_axes, const Eigen::Vector3f& offset,
                                     float margin,
                                     const Eigen::Quaternionf& orientation = Eigen::Quaternionf::Identity()) {
  SphereEllipsoid item;
  item.shape_a = Sphere{radius};
  item.shape_b = Ellipsoid{semi_axes};
  item.offset_b = offset;
  item.orientation_b = orientation;
  item.margin = margin;
  return item;
}

TEST(EllipsoidTester, SphereSunkIntoAnEllipsoid) {
  const ConvexContactManifold m =
      run_one<SphereEllipsoidRecord>(sphere_and_ellipsoid(1.0f, {1, 1, 1}, {1.9f, 0, 0}, 0.0f), 1);
  ASSERT_EQ(m.count, 1u);
  EXPECT_FLOAT_EQ(m.contacts[0].depth, 0.1f);
  EXPECT_EQ(m.normal, Eigen::Vector3f(-1, 0, 0));
  EXPECT_TRUE(m.contacts[0].offset.isApprox(Eigen::Vector3f(1, 0, 0), 1e-6f));
  EXPECT_EQ(m.contacts[0].feature_id, 0u);
}

TEST(EllipsoidTester, AGapCountsWithinTheMarginOnly) {
  const ConvexContactManifold within =
      run_one<SphereEllipsoidRecord>(sphere_and_ellipsoid(1.0f, {1, 1, 1}, {2.05f, 0, 0}, 0.1f), 1);
  ASSERT_EQ(within.count, 1u);
  EXPECT_NEAR(within.contacts[0].depth, -0.05f, 1e-6f);
  EXPECT_TRUE(within.contacts[0].offset.isApprox(Eigen::Vector3f(1, 0, 0), 1e-6f));

  EXPECT_EQ(run_one<SphereEllipsoidRecord>(sphere_and_ellipsoid(1.0f, {1, 1, 1}, {2.05f, 0, 0}, 0.01f), 1).count, 0u);
}

TEST(EllipsoidTester, CoincidentCentresSearchAlongTheEllipsoidsLocalY) {
  // The ellipsoid turned a quarter about z: its local y is world −x.
  const Eigen::Quaternionf quarter(Eigen::AngleAxisf(static_cast<float>(M_PI_2), Eigen::Vector3f::UnitZ()));
  const ConvexContactManifold m =
      run_one<SphereEllipsoidRecord>(sphere_and_ellipsoid(1.0f, {2, 1, 3}, Eigen::Vector3f::Zero(), 0.0f, quarter), 1);
  ASSERT_EQ(m.count, 1u);
  EXPECT_FLOAT_EQ(m.contacts[0].depth, 2.0f);
  EXPECT_TRUE(m.normal.isApprox(quarter * Eigen::Vector3f::UnitY(), 1e-6f));
}

TEST(EllipsoidTester, LanesAtOrAboveThePairCountGetNoContact) {
  std::vector<SphereEllipsoid> items(4, sphere_and_ellipsoid(1.0f, {1, 1, 1}, {1.5f, 0, 0}, 0.1f));
  SphereEllipsoidRecord record;
  phys_collision::collision_tasks::pairs::write_wide(record, items.begin(), 4);
  const phys_collision::wide::QuatX4 identity{};
  const phys_collision::collision_tasks::traits::PairTestContext context{
      record.margin, 2, nullptr, record.offset_b, identity, record.orientation_b};
  phys_collision::convex_contact_manifold::Convex4ContactManifoldWide manifold;
  phys_collision::collision_tasks::traits::PairWideTest<shapes::SphereWide, EllipsoidWide>::test(
      record.shape_a, record.shape_b, context, manifold);
  EXPECT_EQ(manifold.contact_exists[0].bits(0), 0xFFFFFFFFu);
  EXPECT_EQ(manifold.contact_exists[0].bits(1), 0xFFFFFFFFu);
  EXPECT_EQ(manifold.contact_exists[0].bits(2), 0u);
  EXPECT_EQ(manifold.contact_exists[0].bits(3), 0u);
}

// Random poses, from a gap of 0.1 to an overlap of 0.2 of the distance at which the
// shapes would touch along the line of centres: shallow enough that the refined
// (locally least) overlap is the least overlap. The refiner stops within 1e-5 of
// it; the witness, a blend of support points, lies within a few 1e-4 of the surfaces.
constexpr float MARGIN = 0.2f;

Ellipsoid random_ellipsoid(RandomPoses& random) {
  return Ellipsoid{{random.uniform(0.3f, 1.2f), random.uniform(0.3f, 1.2f), random.uniform(0.3f, 1.2f)}};
}

const auto POSED_A = [](const auto& item) { return least_overlap::posed(Shape(item.shape_a), pose_a(item)); };
const auto POSED_B = [](const auto& item) { return least_overlap::posed(Shape(item.shape_b), pose_b(item)); };

/// 24 items with shapes from `make`, random orientations, B along a random direction
/// u from A at 0.8 to 1.1 times the touching distance h_A(u) + h_B(−u).
template <class Item, class Make, class PosedA, class PosedB>
std::vector<Item> random_items(unsigned seed, Make make, PosedA posed_a, PosedB posed_b) {
  RandomPoses random(seed);
  std::vector<Item> items(24);
  for (Item& item : items) {
    make(random, item);
    least_overlap::place_near_touching(item, random, posed_a, posed_b);
    item.margin = MARGIN;
  }
  return items;
}

/// Tests the items four at a time: each lane equals its pair tested alone, and holds
/// the searched-contact relations for the shapes `posed_a`, `posed_b` give.
template <class Record, class Item, class PosedA, class PosedB>
void check_lanes(const std::vector<Item>& items, PosedA posed_a, PosedB posed_b,
                 const ShapeContainer* container = nullptr) {
  for (std::size_t first = 0; first + 4 <= items.size(); first += 4) {
    const std::span<const Item> chunk(items.data() + first, 4);
    expect_lanes_match_single_calls<Record>(chunk, 1, container);
    const auto together = run<Record>(chunk, container);
    for (std::size_t i = 0; i < 4; ++i) {
      const Item& item = chunk[i];
      EXPECT_TRUE(least_overlap::searched_contacts_hold(posed_a(item), Eigen::Vector3f::Zero(), posed_b(item),
                                                        lane(together, item, i, 1), MARGIN))
          << "item " << first + i;
    }
  }
}

/// `make` fills the shapes of an item; the pair is checked on random poses.
template <class Record, class Item, class Make, class PosedB>
void check_random_poses(unsigned seed, Make make, PosedB posed_b, const ShapeContainer* container = nullptr) {
  check_lanes<Record>(random_items<Item>(seed, make, POSED_A, posed_b), POSED_A, posed_b, container);
}

TEST(EllipsoidTester, SphereAgainstEllipsoid) {
  check_random_poses<SphereEllipsoidRecord, SphereEllipsoid>(
      1,
      [](RandomPoses& r, SphereEllipsoid& item) {
        item.shape_a = Sphere{r.uniform(0.3f, 1.2f)};
        item.shape_b = random_ellipsoid(r);
      },
      POSED_B);
}

TEST(EllipsoidTester, EllipsoidAgainstEllipsoid) {
  using Item = PairItem<Ellipsoid, Ellipsoid>;
  check_random_poses<FliplessPairWide<EllipsoidWide>, Item>(
      2,
      [](RandomPoses& r, Item& item) {
        item.shape_a = random_ellipsoid(r);
        item.shape_b = random_ellipsoid(r);
      },
      POSED_B);
}

TEST(EllipsoidTester, EllipsoidAgainstCuboid) {
  using Item = PairItem<Ellipsoid, Cuboid>;
  check_random_poses<StandardPairWide<EllipsoidWide, shapes::CuboidWide>, Item>(
      3,
      [](RandomPoses& r, Item& item) {
        item.shape_a = random_ellipsoid(r);
        item.shape_b = Cuboid{{r.uniform(0.2f, 1.0f), r.uniform(0.2f, 1.0f), r.uniform(0.2f, 1.0f)}};
      },
      POSED_B);
}

TEST(EllipsoidTester, EllipsoidAgainstCapsule) {
  using Item = PairItem<Ellipsoid, Capsule>;
  check_random_poses<StandardPairWide<EllipsoidWide, shapes::CapsuleWide>, Item>(
      4,
      [](RandomPoses& r, Item& item) {
        item.shape_a = random_ellipsoid(r);
        item.shape_b = Capsule{r.uniform(0.0f, 1.0f), r.uniform(0.2f, 0.8f)};
      },
      POSED_B);
}

TEST(EllipsoidTester, EllipsoidAgainstCylinder) {
  using Item = PairItem<Ellipsoid, Cylinder>;
  check_random_poses<StandardPairWide<EllipsoidWide, shapes::CylinderWide>, Item>(
      5,
      [](RandomPoses& r, Item& item) {
        item.shape_a = random_ellipsoid(r);
        item.shape_b = Cylinder{r.uniform(0.2f, 1.0f), r.uniform(0.2f, 1.0f)};
      },
      POSED_B);
}

/// Random triangles around B's origin (their centroid).
template <class TriangleWide>
void check_against_triangles(unsigned seed) {
  using Item = PairItem<Ellipsoid, Triangle>;
  check_random_poses<StandardPairWide<EllipsoidWide, TriangleWide>, Item>(
      seed,
      [](RandomPoses& r, Item& item) {
        item.shape_a = random_ellipsoid(r);
        const Eigen::Vector3f a = r.vector(1.5f), b = r.vector(1.5f), c = r.vector(1.5f);
        const Eigen::Vector3f centroid = (a + b + c) / 3.0f;
        item.shape_b = Triangle{a - centroid, b - centroid, c - centroid};
      },
      [](const Item& item) { return least_overlap::posed(item.shape_b, pose_b(item)); });
}

TEST(EllipsoidTester, EllipsoidAgainstMeshTriangle) { check_against_triangles<shapes::TriangleWide>(6); }

TEST(EllipsoidTester, EllipsoidAgainstHeightFieldTriangle) { check_against_triangles<shapes::HFieldTriangleWide>(7); }

TEST(EllipsoidTester, EllipsoidAgainstConvexHull) {
  // The unit cube hull, checked as the cuboid of half extents 0.5 it is.
  ShapeContainer container;
  const auto cube = phys_collision::test::unit_cube();
  const auto built = phys_collision::shapes::convex_hull::build_hull_from_convex_mesh(cube.vertices, cube.indices);
  ASSERT_TRUE(built.has_value());
  const std::uint64_t id = container.set_mut<phys_collision::shapes::convex_hull::ConvexHull>().insert(built->first);
  using Item = PairItem<Ellipsoid, ConvexHull>;
  check_random_poses<StandardPairWide<EllipsoidWide, shapes::ConvexHullWide>, Item>(
      8,
      [id](RandomPoses& r, Item& item) {
        item.shape_a = random_ellipsoid(r);
        item.shape_b = ConvexHull{id};
      },
      [](const Item& item) { return least_overlap::posed(Cuboid{Eigen::Vector3f::Constant(0.5f)}, pose_b(item)); },
      &container);
}

TEST(EllipsoidTester, PairsPushedInEitherOrderReachTheirTest) {
  // A unit sphere sunk 0.1 into a unit ball-shaped ellipsoid, pushed both ways round.
  phys_collision::collision_tasks::batches::Batches batches;
  narrow_phase_fixtures::RecordingCallback callback;
  const Pose origin;
  const Pose beside{Eigen::Vector3f(1.9f, 0, 0), Eigen::Quaternionf::Identity()};
  narrow_phase_fixtures::push(batches, 1, Sphere{1.0f}, origin, Ellipsoid{{1, 1, 1}}, beside, 0.0f);
  narrow_phase_fixtures::push(batches, 2, Ellipsoid{{1, 1, 1}}, origin, Cylinder{1.0f, 1.0f}, beside, 0.0f);
  narrow_phase_fixtures::push(batches, 3, Capsule{0.5f, 1.0f}, origin, Ellipsoid{{1, 1, 1}}, beside, 0.0f);
  batches.execute(nullptr, callback);
  ASSERT_EQ(callback.pair_ids(), (std::vector<std::uint64_t>{1, 3, 2}));
  for (const auto& report : callback.reports) {
    const ConvexContactManifold& m = report.convex();
    ASSERT_EQ(m.count, 1u) << report.pair_id;
    EXPECT_NEAR(m.contacts[0].depth, 0.1f, 1e-5f) << report.pair_id;
    EXPECT_TRUE(m.normal.isApprox(Eigen::Vector3f(-1, 0, 0), 1e-5f)) << report.pair_id;
    // The capsule's side is flat along its axis there: the witness settles within 1e-3.
    EXPECT_LT((m.contacts[0].offset - Eigen::Vector3f(1, 0, 0)).norm(), 1e-3f) << report.pair_id;
  }
}

}  // namespace
