// Collider local and world bounds, node placement, pose conversion and the world-bound cache.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "broadphase_fixtures.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_broadphase/interface/link_querier.hpp"
#include "tarvensim_broadphase/interface/query_collider.hpp"

namespace {

using namespace bp_fixtures;
using namespace tarvensim_broadphase::interface;

// Follows a collider's bound from its shape to the world: the local box with its margin, the box
// placed by a pose, the conversion of a matrix to the quaternion in that pose, and the cache that
// holds the placed bounds between updates. Shapes and placements are checked with tolerances, but
// conversions, rotations and cached bounds mostly to the bit, so that a faster path cannot drift
// from the plain one. The cache tests depend on order: the first update builds the bounds, and
// later ones step them from the transforms given.
Aabb3 sym(float x, float y, float z) { return Aabb3{Eigen::Vector3f(-x, -y, -z), Eigen::Vector3f(x, y, z)}; }

// The axis counts 0, 1, 2 for X, Y, Z and is the one a capsule or cylinder lies along.
struct LocalCase {
  const char* name;
  Shape shape;
  float margin;
  std::uint64_t axis;
  Aabb3 expected;
};

// A capsule's caps add its radius along its axis: 0.5 + 0.1 = 0.6. A cylinder ends at its half
// height, so 0.5 stays 0.5. The margin widens every side: 0.5 + 0.02 = 0.52.
TEST(ColliderBounds, LocalBoundsOfShapes) {
  // Left empty, since none of these shapes refers to a height field.
  const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField> hfields;
  const ShapeBoundAssets assets{hfields};
  const LocalCase cases[] = {
      {"capsule along Z", Shape{Shape::Capsule{0.5f, 0.1f}}, 0.0f, 2, sym(0.1f, 0.1f, 0.6f)},
      {"capsule along X", Shape{Shape::Capsule{0.5f, 0.1f}}, 0.0f, 0, sym(0.6f, 0.1f, 0.1f)},
      {"cylinder along Y", Shape{Shape::Cylinder{0.5f, 0.25f}}, 0.0f, 1, sym(0.25f, 0.5f, 0.25f)},
      {"cube, margin 0.02", box(0.5f, 0.5f, 0.5f), 0.02f, 2, sym(0.52f, 0.52f, 0.52f)},
      {"cube, margin 0", box(0.5f, 0.5f, 0.5f), 0.0f, 2, sym(0.5f, 0.5f, 0.5f)},
      {"sphere", sphere(0.3f), 0.0f, 2, sym(0.3f, 0.3f, 0.3f)},
      {"ellipsoid", Shape{Shape::Ellipsoid{Eigen::Vector3f(0.1f, 0.2f, 0.3f)}}, 0.0f, 2, sym(0.1f, 0.2f, 0.3f)},
  };
  for (const LocalCase& c : cases) {
    const ColliderLocalBound bound = local_bound(c.shape, c.margin, c.axis, assets);
    // An infinite bound has no box worth comparing, so the test stops here instead of going on to
    // read one.
    ASSERT_FALSE(bound.is_infinite()) << c.name;
    EXPECT_TRUE(bound.box.min.isApprox(c.expected.min) && bound.box.max.isApprox(c.expected.max)) << c.name;
  }
  // A plane has no finite box, but its bound still carries the margin.
  EXPECT_EQ(local_bound(plane(), 0.3f, 2, assets), ColliderLocalBound::infinite(0.3f));
}

struct FaultCase {
  const char* name;
  Shape shape;
  const char* message;
};

// Sizes must be above zero, except a capsule's half height, which may be zero, as its message
// says. The first cylinder breaks both of its rules and gets the radius message, so the radius is
// checked first.
TEST(ColliderBounds, ShapeChecksFaultWithTheirMessages) {
  // With no assets at all, even height field 0 is an invalid id, and the hull and the SDF have no
  // runtime index to be found.
  const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField> hfields;
  const ShapeBoundAssets assets{hfields};
  const FaultCase cases[] = {
      {"sphere", sphere(0.0f), "assertion failed: radius > 0.0"},
      {"cylinder radius", Shape{Shape::Cylinder{-1.0f, 0.0f}}, "assertion failed: radius > 0.0"},
      {"cylinder height", Shape{Shape::Cylinder{0.0f, 1.0f}}, "assertion failed: half_height > 0.0"},
      {"capsule", Shape{Shape::Capsule{-0.1f, 1.0f}}, "assertion failed: half_height >= 0.0"},
      {"cuboid y", box(1.0f, 0.0f, 1.0f), "assertion failed: length[1] > 0.0"},
      {"ellipsoid", Shape{Shape::Ellipsoid{Eigen::Vector3f(1, 1, 0)}}, "Ellipsoid semi-axes must be positive"},
      {"height field", Shape{Shape::HField{0}}, "invalid hfield id"},
      {"hull", Shape{Shape::ConvexHull{3}}, "missing runtime convex hull index for convex hull shape 3"},
      {"sdf", Shape{Shape::Sdf{4}}, "missing runtime SDF octree index for SDF shape 4"},
  };
  for (const FaultCase& c : cases) {
    try {
      (void)local_bound(c.shape, 0.0f, 2, assets);
      // Reached only when local_bound returns normally; without it a missing check would pass
      // unnoticed.
      ADD_FAILURE() << c.name << ": no fault";
    } catch (const tarven_utils::Fault& f) {
      EXPECT_STREQ(f.what(), c.message) << c.name;
    }
  }
}

TEST(ColliderBounds, NodePlacementOfARotatedBox) {
  const Pose pose{Eigen::Quaternionf(Eigen::AngleAxisf(static_cast<float>(M_PI / 4), Eigen::Vector3f::UnitZ())),
                  Eigen::Vector3f::Zero()};
  const Aabb3 placed = place_box(pose, sym(0.5f, 0.5f, 0.5f));
  // At 45° each half extent on x and y becomes 0.5·cos 45° + 0.5·sin 45° ≈ 0.707, which is √0.5.
  // The turn is about z, so z keeps 0.5.
  const float r = std::sqrt(0.5f);
  EXPECT_NEAR(placed.max.x(), r, 1e-6f);
  EXPECT_NEAR(placed.min.y(), -r, 1e-6f);
  EXPECT_NEAR(placed.max.z(), 0.5f, 1e-6f);
}

TEST(ColliderBounds, RotationMatrixToQuaternion) {
  const Eigen::Quaternionf identity = rotation_to_quaternion(Eigen::Matrix3f::Identity());
  // coeffs() lists x, y, z, w, while Eigen's constructor takes w first.
  EXPECT_EQ(identity.coeffs(), Eigen::Vector4f(0, 0, 0, 1));
  // One rotation per branch of the construction: positive trace, then m00, m11, m22 largest.
  const Eigen::Quaternionf rotations[] = {
      Eigen::Quaternionf(Eigen::AngleAxisf(0.3f, Eigen::Vector3f(1, 2, 3).normalized())),
      Eigen::Quaternionf(Eigen::AngleAxisf(3.0f, Eigen::Vector3f::UnitX())),
      Eigen::Quaternionf(Eigen::AngleAxisf(3.0f, Eigen::Vector3f::UnitY())),
      Eigen::Quaternionf(Eigen::AngleAxisf(3.0f, Eigen::Vector3f(0.1f, 0.2f, 1.0f).normalized())),
  };
  // Compares the matrices and not the quaternions, because q and −q are the same rotation and
  // either would be a right answer.
  for (const auto& q : rotations) {
    const Eigen::Quaternionf back = rotation_to_quaternion(q.toRotationMatrix());
    EXPECT_NEAR(back.norm(), 1.0f, 1e-5f);
    EXPECT_TRUE(back.toRotationMatrix().isApprox(q.toRotationMatrix(), 1e-5f));
  }
}

// In the first case the trace is 1.25, so s = 2·√(1 + 1.25) = 3 and w = s/4 = 0.75, with the other
// parts differences of opposite entries divided by 3. In the second the trace is exactly zero and
// must not take that branch: s = 2·√(1 + 0.625 + 0.3125 + 0.3125) = 3, and now x is 0.75.
TEST(ColliderBounds, RotationToQuaternionBitsOnEveryBranch) {
  // Each matrix has s = 3: the quotients by s are the correctly rounded ones (0.3/3 is not
  // 0.3·(1/3) in float), zeros keep their signs, and ties choose the later diagonal entry.
  struct Case {
    const char* name;
    std::array<float, 9> m;  // row by row
    Eigen::Vector4f expected;  // x, y, z, w
  };
  // Divided in float here as well, so the expected values carry the rounding of a true division by
  // 3.
  const float third = 0.3f / 3.0f, two_thirds = 2.0f / 3.0f;
  const Case cases[] = {
      {"positive trace", {1.25f, 0.0f, -0.0f, 2.0f, 0.0f, -0.0f, 0.0f, 0.3f, 0.0f}, {third, -0.0f, two_thirds, 0.75f}},
      {"zero trace, m00 largest",
       {0.625f, -0.0f, 0.3f, -0.0f, -0.3125f, -1.0f, 0.0f, 1.0f, -0.3125f},
       {0.75f, -0.0f, third, two_thirds}},
      {"m00 = m11 > m22", {0.0f, 0.3f, 1.0f, 0.0f, 0.0f, -0.0f, -1.0f, -0.0f, -1.25f}, {third, 0.75f, -0.0f, two_thirds}},
      {"equal diagonal", {-1.25f, 0.0f, 0.3f, -0.0f, -1.25f, -0.0f, 0.0f, -0.0f, -1.25f}, {third, -0.0f, 0.75f, -0.0f}},
  };
  // Compares the bit patterns as integers, since == on floats would let −0 pass for +0.
  const auto bits = [](const Eigen::Vector4f& v) {
    return std::array{std::bit_cast<std::uint32_t>(v.x()), std::bit_cast<std::uint32_t>(v.y()),
                      std::bit_cast<std::uint32_t>(v.z()), std::bit_cast<std::uint32_t>(v.w())};
  };
  for (const Case& c : cases) {
    // The table is written row by row but Eigen stores by columns, so the map has to name the row
    // order; without it the transpose would be tested.
    const Eigen::Matrix3f m = Eigen::Map<const Eigen::Matrix<float, 3, 3, Eigen::RowMajor>>(c.m.data());
    EXPECT_EQ(bits(rotation_to_quaternion(m).coeffs()), bits(c.expected)) << c.name;
    // The transform's form: E = mᵀ, read in place.
    const Eigen::Matrix3f e = m.transpose();
    EXPECT_EQ(bits(transposed_rotation_to_quaternion(e).coeffs()), bits(c.expected)) << c.name;
  }
}

TEST(ColliderBounds, RotateGivesEigensQuaternionTimesVectorBitForBit) {
  // The poses' own q·v must give exactly Eigen's bits: world boxes (and so pair
  // order and contacts) depend on them. Signed zeros and unnormalised rotations too.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  const auto bits = [](const Eigen::Vector3f& v) {
    return std::array{std::bit_cast<std::uint32_t>(v.x()), std::bit_cast<std::uint32_t>(v.y()),
                      std::bit_cast<std::uint32_t>(v.z())};
  };
  // Two cases made by hand for the signs of zeros: the identity, and a half turn about Y, as the
  // constructor takes w, x, y, z. Random numbers would hardly ever hit a zero.
  std::vector<std::pair<Eigen::Quaternionf, Eigen::Vector3f>> cases = {
      {Eigen::Quaternionf::Identity(), Eigen::Vector3f(-0.0f, 0.0f, -0.0f)},
      {Eigen::Quaternionf(0.0f, -0.0f, 1.0f, 0.0f), Eigen::Vector3f(-0.0f, 1.0f, 0.0f)},
  };
  for (int i = 0; i < 2000; ++i) {
    Eigen::Quaternionf q(u(rng), u(rng), u(rng), u(rng));
    // Every second rotation keeps its length. A formula that is equal only for unit quaternions
    // would fail on those.
    if (i % 2 == 0) q.normalize();
    cases.emplace_back(q, Eigen::Vector3f(u(rng), u(rng), u(rng)));
  }
  for (const auto& [q, v] : cases) {
    const Eigen::Vector3f eigen = q * v;
    ASSERT_EQ(bits(rotate(q, v)), bits(eigen)) << q.coeffs().transpose() << " / " << v.transpose();
  }
}

// Three links take nodes 0 to 2 and the two mocaps nodes 3 and 4. The world lists its own child 1
// first and then the mocaps, but not grandchild 2.
TEST(ColliderBounds, LinkQuerierListsMocapNodesAfterTheWorldChildren) {
  LowPhyScene scene = world_only();
  const auto a = add_link(scene, 0);
  add_link(scene, a);
  add_mocap(scene);
  add_mocap(scene);
  Harness h(scene);
  const LinkQuerier q{h.scene().links, h.scene().mocaps, h.bp.node_local_bounds, h.bp.root_nodes};
  EXPECT_EQ(q.len(), 5u);
  EXPECT_THAT(q.get_children(0), ::testing::ElementsAre(1, 3, 4));
  EXPECT_THAT(q.get_children(1), ::testing::ElementsAre(2));
  EXPECT_TRUE(q.get_children(3).empty());
  // Only the root has no parent; a mocap's parent is the world, as node 4 shows below.
  EXPECT_EQ(q.get_parent(0), std::nullopt);
  EXPECT_EQ(q.get_parent(2), std::optional<std::uint64_t>(1));
  EXPECT_EQ(q.get_parent(4), std::optional<std::uint64_t>(0));
  // Five nodes make 5 the first index past the end, which must fault.
  EXPECT_THROW((void)q.get_colliders(5), tarven_utils::Fault);
}

TEST(ColliderBounds, WorldBoundCacheKeepsNodeRotationsOnlyForTheirOwnTransform) {
  LowPhyScene scene = world_only();
  add_collider(scene, BodyRef::link(0), box(0.5f, 0.5f, 0.5f));
  const auto moving = add_link(scene, 0);
  add_collider(scene, BodyRef::link(moving), box(0.5f, 0.5f, 0.5f));
  const auto bare = add_link(scene, 0);
  Harness h(scene);
  const QueryCollider colliders{h.scene().colliders, h.scene().links.size(), h.bp.collider_local_bounds};
  ColliderWorldBoundCache cache;
  const Eigen::Quaternionf turned(Eigen::AngleAxisf(2.5f, Eigen::Vector3f(1, 2, 3).normalized()));
  h.transforms[moving] = transform_of(turned, Eigen::Vector3f(0, 0, 2));
  cache.update(colliders, GlobalTransformPoses{h.transforms});  // builds the bounds
  cache.update(colliders, GlobalTransformPoses{h.transforms});  // steps them
  const Eigen::Matrix3f e = h.transforms[moving].rotation;
  // The caller passes the matrix it holds, and the cache gives its quaternion only if that was
  // formed from the same matrix. Otherwise it returns null, so a stale rotation is not handed out.
  const Eigen::Quaternionf* formed = cache.node_rotation(moving, e);
  ASSERT_NE(formed, nullptr);
  // The transform stores the transpose of the rotation matrix, so it is turned back before the
  // reference conversion. The match is exact, with no tolerance.
  EXPECT_EQ(formed->coeffs(), rotation_to_quaternion(e.transpose()).coeffs());
  // Node 0's colliders are not posed, but its rotation is kept for its transform; a
  // node without colliders is not posed, nor a node beyond them.
  const auto expect_root_rotation = [&] {
    const Eigen::Matrix3f root = h.transforms[0].rotation;
    const Eigen::Quaternionf* kept = cache.node_rotation(0, root);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->coeffs(), rotation_to_quaternion(root.transpose()).coeffs());
  };
  expect_root_rotation();
  EXPECT_EQ(cache.node_rotation(bare, h.transforms[bare].rotation), nullptr);
  EXPECT_EQ(cache.node_rotation(99, e), nullptr);
  // A rotation other than the one it was formed from, by one bit, gets nothing.
  Eigen::Matrix3f other = e;
  // The entry of a rotation matrix lies within ±1, so stepping towards 2 raises it by exactly one
  // float.
  other(1, 2) = std::nextafter(other(1, 2), 2.0f);
  EXPECT_EQ(cache.node_rotation(moving, other), nullptr);
  // A turned world link: the next update converts its new rotation.
  h.transforms[0] = transform_of(turned, Eigen::Vector3f::Zero());
  // Between the change and the next update the cache still holds the old rotation, and must not
  // offer it for the new one.
  EXPECT_EQ(cache.node_rotation(0, h.transforms[0].rotation), nullptr);
  cache.update(colliders, GlobalTransformPoses{h.transforms});
  expect_root_rotation();
}

TEST(ColliderBounds, WorldBoundCacheStepsEveryColliderAsItsOwnPlacement) {
  // Enough colliders for packets and a remainder, a plane on a moving link among them,
  // a node's colliders split over two runs, root and mocap colliders: every stepped
  // bound has the bits of the collider's own placement.
  LowPhyScene scene = world_only();
  add_collider(scene, BodyRef::link(0), box(0.5f, 0.5f, 0.5f));
  const auto a = add_link(scene, 0);
  const auto b = add_link(scene, a);
  const auto m = add_mocap(scene);
  const Eigen::Quaternionf tilt(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, -2, 0.5f).normalized()));
  // Colliders are numbered in the order added: a has 1, 2 and 5, b has 3, 4 and 7, the mocap 6.
  // Adding them in another order would join the split runs and shift the plane away from index 3,
  // which is read by number below.
  add_collider(scene, BodyRef::link(a), box(0.1f, 0.2f, 0.3f), Eigen::Vector3f(0.1f, 0, 0), tilt);
  add_collider(scene, BodyRef::link(a), sphere(0.25f), Eigen::Vector3f(0, 0.3f, 0));
  add_collider(scene, BodyRef::link(b), plane(), Eigen::Vector3f(0, 0, 0.2f));
  add_collider(scene, BodyRef::link(b), Shape{Shape::Capsule{0.4f, 0.05f}}, Eigen::Vector3f(0, 0, -0.1f), tilt);
  add_collider(scene, BodyRef::link(a), box(0.3f, 0.1f, 0.2f), Eigen::Vector3f(-0.2f, 0.1f, 0), tilt.inverse());
  add_collider(scene, BodyRef::mocap(m), sphere(0.1f));
  add_collider(scene, BodyRef::link(b), box(0.2f, 0.2f, 0.1f), Eigen::Vector3f(0.3f, 0, 0));
  Harness h(scene);
  const QueryCollider colliders{h.scene().colliders, h.scene().links.size(), h.bp.collider_local_bounds};
  ColliderWorldBoundCache cache;
  cache.update(colliders, GlobalTransformPoses{h.transforms});  // builds the bounds
  // memcmp tells −0 from +0, which == does not. Members are compared one at a time, so any padding
  // between them stays out of it.
  const auto same = [](const ColliderWorldBound& x, const ColliderWorldBound& y) {
    return x.kind == y.kind && x.usable == y.usable && std::memcmp(&x.aabb, &y.aabb, sizeof x.aabb) == 0 &&
           std::memcmp(x.pose.rotation.coeffs().data(), y.pose.rotation.coeffs().data(), 4 * sizeof(float)) == 0 &&
           std::memcmp(x.pose.translation.data(), y.pose.translation.data(), 3 * sizeof(float)) == 0;
  };
  // Mocap nodes come after all the links in the transforms, here 3 + 0 = 3.
  const std::uint64_t mocap_node = h.scene().links.size() + m;
  // The result depends on step alone, so a second call with the same step writes the same bits,
  // and the cache sees nodes that have not moved. The transforms of b and the mocap are set apart
  // from a's.
  const auto move_all = [&](int step) {
    const float turn = 1.1f * static_cast<float>(step + 1);
    h.transforms[a] = transform_of(Eigen::Quaternionf(Eigen::AngleAxisf(turn, Eigen::Vector3f::UnitZ())),
                                   Eigen::Vector3f(0.5f, -0.25f, 1.0f + static_cast<float>(step)));
    const Eigen::Quaternionf roll(Eigen::AngleAxisf(2.0f * turn, Eigen::Vector3f(1, 1, 0).normalized()));
    h.transforms[b] = transform_of(roll, Eigen::Vector3f(-1.0f, 0.5f, 2.0f));
    h.transforms[mocap_node] = transform_of(tilt, Eigen::Vector3f(3.0f, 0, 0));
  };
  // Towards 10 means upwards for the values used here, by the smallest step a float can take.
  const auto nudge = [](float& x) { x = std::nextafter(x, 10.0f); };
  // Every node moved, then some kept and others changed by one bit: a node whose
  // transform kept its bits keeps its bounds, every other is placed again (node a's
  // colliders come in two runs: its second run follows its first).
  const std::vector<std::function<void()>> moves = {
      [&] { move_all(0); },
      [&] { move_all(1); },
      [&] { move_all(2); },
      [] {},
      [&] { nudge(h.transforms[b].translation.z()); },
      [&] { nudge(h.transforms[a].rotation(0, 1)); },
      [&] { nudge(h.transforms[mocap_node].translation.x()); },
      [&] { move_all(0); },
      [&] { move_all(0); },
      [&] { move_all(2); },
  };
  // One cache goes through the whole list, so each entry tests the change from the one before. The
  // second move_all(0) in a row changes no bit, while the move_all(2) after it moves a and b
  // again.
  for (std::size_t step = 0; step < moves.size(); ++step) {
    moves[step]();
    const GlobalTransformPoses poses{h.transforms};
    cache.update(colliders, poses);
    ASSERT_EQ(cache.len(), colliders.len());
    EXPECT_EQ(cache.get(0).aabb, sym(0.5f, 0.5f, 0.5f));  // root colliders keep their first bound
    // Starts at 1, as root collider 0 has its own check above.
    for (std::uint64_t c = 1; c < colliders.len(); ++c) {
      // calc_world_aabb places one collider from the poses without the cache, which makes it the
      // reference for the stepped bound.
      EXPECT_TRUE(same(cache.get(c), colliders.calc_world_aabb(c, poses))) << "collider " << c << ", step " << step;
    }
    EXPECT_TRUE(cache.get(3).is_infinite());
  }
  // A fault midway (node b has no transform) after node a's packet was begun: the next
  // update places node a's colliders again.
  move_all(1);
  // b is node 2, so the span holds nodes 0 and 1: a can still be posed, and the update faults on
  // reaching b's first collider.
  const std::span<const PluckerTransform> short_of_b(h.transforms.data(), b);
  EXPECT_THROW(cache.update(colliders, GlobalTransformPoses{short_of_b}), tarven_utils::Fault);
  const GlobalTransformPoses poses{h.transforms};
  // a's transform is the same one the failed update saw. If that update had already marked a as
  // placed, its colliders would keep their old bounds here and the loop below would show it.
  cache.update(colliders, poses);
  for (std::uint64_t c = 1; c < colliders.len(); ++c) {
    EXPECT_TRUE(same(cache.get(c), colliders.calc_world_aabb(c, poses))) << "collider " << c << " after a fault";
  }
}

// The plane sits 1 above its link, so a link at z = 2 puts it at 3 and one at z = 4 puts it at 5.
// The first update builds the bounds and the second steps them, so both paths are covered for an
// infinite collider.
TEST(ColliderBounds, WorldBoundCacheKeepsRootCollidersAndFollowsMovingPlanes) {
  LowPhyScene scene = world_only();
  add_collider(scene, BodyRef::link(0), box(0.5f, 0.5f, 0.5f));
  const auto moving = add_link(scene, 0);
  add_collider(scene, BodyRef::link(moving), plane(), Eigen::Vector3f(0, 0, 1));
  Harness h(scene);
  const QueryCollider colliders{h.scene().colliders, h.scene().links.size(), h.bp.collider_local_bounds};
  ColliderWorldBoundCache cache;
  h.transforms[moving] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(0, 0, 2));
  cache.update(colliders, GlobalTransformPoses{h.transforms});
  ASSERT_EQ(cache.len(), 2u);
  EXPECT_EQ(cache.get(0).aabb, sym(0.5f, 0.5f, 0.5f));
  // An infinite bound has no box to compare, but it still keeps a pose, and that is what must
  // follow the link.
  ASSERT_TRUE(cache.get(1).is_infinite());
  EXPECT_EQ(cache.get(1).pose.translation, Eigen::Vector3f(0, 0, 3));

  // The world link's transform changes: its colliders keep their first bound.
  h.transforms[0] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(5, 0, 0));
  h.transforms[moving] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(0, 0, 4));
  cache.update(colliders, GlobalTransformPoses{h.transforms});
  // The world link was moved 5 along x, yet the box stays centred on the origin.
  EXPECT_EQ(cache.get(0).aabb, sym(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(cache.get(1).pose.translation, Eigen::Vector3f(0, 0, 5));

  // Two colliders make 2 the first index past the end. The message must name both the index and
  // the length.
  try {
    (void)cache.get(2);
    ADD_FAILURE() << "no fault";
  } catch (const tarven_utils::Fault& f) {
    EXPECT_STREQ(f.what(), "Collider index 2 out of bounds for collider_world_aabbs with length 2");
  }
}

}  // namespace
