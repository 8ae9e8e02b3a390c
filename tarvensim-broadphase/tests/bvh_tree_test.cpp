// Refit of the link tree's bounds.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "broadphase_fixtures.hpp"
#include "tarvensim_broadphase/broad_phase/bvh_broad_phase.hpp"

namespace {

using namespace bp_fixtures;
using namespace tarvensim_broadphase::broad_phase;
using tarvensim_broadphase::interface::Aabb3;
using tarvensim_broadphase::interface::LinkQuerier;
using tarvensim_broadphase::interface::QueryCollider;

// Poses small scenes through a Harness, runs the broad phase on them and compares the tree left in
// the harness's workspace with boxes worked out by hand or with a tree refitted from scratch. Each
// test adds links, colliders and mocaps to a scene first, builds the Harness from it, writes node
// transforms where needed, and only then runs. The workspace lives on between runs, which the
// later tests use to see when nodes are kept, refitted or left behind. Nodes are numbered links
// first, with the world as node 0, then mocaps.
const BvhBroadPhase<AllPairs, PairFilters<CollisionMaskPairFilter>> kBvh({});

// The half-edge h is taken off and added on every axis: centre (1, 0, 0) with h = 0.5 gives (0.5,
// −0.5, −0.5) to (1.5, 0.5, 0.5). The numbers used here are exact in binary floats, so the tests
// can compare boxes with == and need no tolerance.
Aabb3 cube_at(const Eigen::Vector3f& c, float h) { return Aabb3{c.array() - h, c.array() + h}; }

TEST(BvhTree, WorldLinkOnlyTreeHasTheRootBounds) {
  LowPhyScene scene = world_only();
  add_collider(scene, BodyRef::link(0), box(1, 1, 1), Eigen::Vector3f(0, 0, 2));
  add_collider(scene, BodyRef::link(0), plane());
  Harness h(scene);
  EXPECT_TRUE(h.run(kBvh).empty());
  ASSERT_EQ(h.ws.bvh_tree.nodes.size(), 1u);
  EXPECT_EQ(h.ws.bvh_tree.nodes[0].self_aabb, h.bp.root_collider_grid.bounds);
  EXPECT_EQ(h.ws.bvh_tree.nodes[0].subtree_aabb, h.bp.root_collider_grid.bounds);
  // The comparisons above would also pass with both sides absent, so this one pins the numbers: x
  // and y from −1 to 1, z from 1 to 3. The plane, being infinite, does not widen them.
  EXPECT_EQ(*h.bp.root_collider_grid.bounds, cube_at(Eigen::Vector3f(0, 0, 2), 1));
}

TEST(BvhTree, EmptyLinksMocapsAndPlanes) {
  LowPhyScene scene = world_only();
  add_collider(scene, BodyRef::link(0), plane());
  // The ids follow the order of the add_link calls: world 0, this link 1, its child 2. With three
  // links, the one mocap becomes node 3.
  const auto empty = add_link(scene, 0);
  const auto child = add_link(scene, empty);
  add_collider(scene, BodyRef::link(child), sphere(0.5f));
  add_collider(scene, BodyRef::link(child), plane());
  add_mocap(scene);
  add_collider(scene, BodyRef::mocap(0), sphere(0.25f));
  Harness h(scene);
  h.transforms[child] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(1, 0, 0));
  h.transforms[3] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(-2, 0, 0));  // mocap node L + 0
  (void)h.run(kBvh);
  const auto& nodes = h.ws.bvh_tree.nodes;
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_FALSE(nodes[empty].self_aabb.has_value());
  // A link without colliders has no box of its own but still passes its child's box upwards.
  EXPECT_EQ(nodes[empty].subtree_aabb, cube_at(Eigen::Vector3f(1, 0, 0), 0.5f));
  EXPECT_EQ(nodes[child].self_aabb, cube_at(Eigen::Vector3f(1, 0, 0), 0.5f));  // the plane adds nothing
  EXPECT_EQ(nodes[3].self_aabb, cube_at(Eigen::Vector3f(-2, 0, 0), 0.25f));
  EXPECT_FALSE(nodes[0].self_aabb.has_value());  // only an infinite root collider
  // The union of the child's box (x 0.5 to 1.5) and the mocap's (x −2.25 to −1.75). The child
  // gives y and z their ±0.5, since the mocap's sphere reaches only ±0.25. The mocap counts here
  // because its node hangs under the world.
  EXPECT_EQ(nodes[0].subtree_aabb, (Aabb3{Eigen::Vector3f(-2.25f, -0.5f, -0.5f), Eigen::Vector3f(1.5f, 0.5f, 0.5f)}));
}

TEST(BvhTree, NodesWithoutBoxesBelowThemStayAbsent) {
  // Nodes whose subtree holds no finite box keep both boxes absent (no empty or
  // infinite stand-in); the others get exactly the union of their boxes, zero
  // coordinates with their sign.
  LowPhyScene scene = world_only();
  const auto bare = add_link(scene, 0);
  const auto bare_child = add_link(scene, bare);
  const auto only_plane = add_link(scene, bare);
  add_collider(scene, BodyRef::link(only_plane), plane());
  const auto solid = add_link(scene, 0);
  add_collider(scene, BodyRef::link(solid), sphere(0.5f));
  add_collider(scene, BodyRef::link(solid), sphere(0.25f));
  Harness h(scene);
  h.transforms[solid] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(0.5f, -0.5f, 0.25f));
  (void)h.run(kBvh);
  const auto& nodes = h.ws.bvh_tree.nodes;
  // The three reach absence in different ways: bare has only children without boxes, bare_child
  // has nothing at all, and only_plane has a collider but an infinite one.
  for (const auto n : {bare, bare_child, only_plane}) {
    EXPECT_FALSE(nodes[n].self_aabb.has_value()) << n;
    EXPECT_FALSE(nodes[n].subtree_aabb.has_value()) << n;
  }
  // Centre (0.5, −0.5, 0.25) with the larger radius 0.5. The sphere of radius 0.25 lies inside and
  // adds nothing.
  const Aabb3 solid_box{Eigen::Vector3f(0.0f, -1.0f, -0.25f), Eigen::Vector3f(1.0f, 0.0f, 0.75f)};
  // All three boxes must be the same, as solid is the one node with a finite collider.
  for (const auto& box : {nodes[solid].self_aabb, nodes[solid].subtree_aabb, nodes[0].subtree_aabb}) {
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(*box, solid_box);
    // == takes −0 and +0 as equal, so the signs need checks of their own: 0.5 − 0.5 and −0.5 + 0.5
    // both give +0.
    EXPECT_FALSE(std::signbit(box->min.x()));
    EXPECT_FALSE(std::signbit(box->max.y()));
  }
  EXPECT_FALSE(nodes[0].self_aabb.has_value());
}

TEST(BvhTree, ModelWithoutCollidersGivesNoPairsAndAnEmptyCache) {
  LowPhyScene scene = world_only();
  add_link(scene, 0);
  Harness h(scene);
  EXPECT_TRUE(h.run(kBvh).empty());
  EXPECT_EQ(h.ws.world_bounds.len(), 0u);
  // The kind of structure is recorded even when there is nothing to search.
  EXPECT_EQ(h.ws.acceleration_kind, AccelerationStructureKind::Bvh);
}

TEST(BvhTree, ASolveKeepsTheNodesOnlyWhileTheirBoundsKeepTheirBits) {
  // Between two solves: nothing, a node moved, a node moved by one bit, the tree
  // emptied, a body that turns in place; after each the nodes are a fresh refit's.
  LowPhyScene scene = world_only();
  add_collider(scene, BodyRef::link(0), box(0.5f, 0.5f, 0.5f), Eigen::Vector3f(0, 0, -1));
  add_collider(scene, BodyRef::link(0), plane());
  const auto a = add_link(scene, 0);
  add_collider(scene, BodyRef::link(a), sphere(0.25f));
  const auto b = add_link(scene, a);
  add_collider(scene, BodyRef::link(b), box(0.1f, 0.2f, 0.3f));
  Harness h(scene);
  h.transforms[a] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(0, 0, 0.2f));
  h.transforms[b] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(0.3f, 0, 0.2f));
  // The cuboid on b has three different half lengths, so a turn about a skew axis changes its box
  // although its centre stays put.
  const auto turned = Eigen::Quaternionf(Eigen::AngleAxisf(0.4f, Eigen::Vector3f(1, 2, 3).normalized()));
  // The changes add up, each starting from the state the previous one left, so their order
  // matters: "nothing again" repeats the solve right after the one-bit change. The lambdas hold
  // references to h and turned, which must outlive the list.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"a moved", [&] { h.transforms[a].translation.x() += 0.5f; }},
      {"b by one bit", [&] { h.transforms[b].translation.z() = std::nextafter(h.transforms[b].translation.z(), 1.0f); }},
      {"nothing again", [] {}},
      {"the tree emptied", [&] { h.ws.bvh_tree.clear(); }},
      {"b turned in place", [&] { h.transforms[b].rotation = turned.toRotationMatrix().transpose(); }},
  };
  (void)h.run(kBvh);  // builds the bounds
  (void)h.run(kBvh);  // poses every node
  for (const auto& [what, change] : changes) {
    change();
    // Read after the change but before the run, because it is the run that updates the bounds;
    // editing a transform alone does not touch them.
    const std::uint64_t revision = h.ws.world_bounds.revision();
    const std::vector<OrderedPair> pairs = h.run(kBvh);
    const LinkQuerier nodes{h.scene().links, h.scene().mocaps, h.bp.node_local_bounds, h.bp.root_nodes};
    const QueryCollider colliders{h.scene().colliders, h.scene().links.size(), h.bp.collider_local_bounds};
    tarvensim_broadphase::spatial_acc::BvhTree fresh;
    // Uses the bounds that the run has just brought up to date, so it has to come after it. A new
    // tree has no nodes to keep and thus shows what a full refit gives. After "the tree emptied"
    // the bounds are unchanged, yet the workspace's tree must still match it.
    fresh.refit(nodes, colliders, h.ws.world_bounds, h.bp.root_collider_grid.bounds);
    ASSERT_EQ(h.ws.bvh_tree.nodes.size(), fresh.nodes.size()) << what;
    for (std::size_t n = 0; n < fresh.nodes.size(); ++n) {
      EXPECT_EQ(h.ws.bvh_tree.nodes[n].self_aabb, fresh.nodes[n].self_aabb) << what << ", node " << n;
      EXPECT_EQ(h.ws.bvh_tree.nodes[n].subtree_aabb, fresh.nodes[n].subtree_aabb) << what << ", node " << n;
    }
    // The bounds change exactly when a transform did.
    const bool moved = std::string_view(what) != "nothing" && std::string_view(what) != "nothing again" &&
                       std::string_view(what) != "the tree emptied";
    EXPECT_EQ(h.ws.world_bounds.revision() != revision, moved) << what;
    // Keeps the test from passing on a scene in which the search finds nothing.
    EXPECT_FALSE(pairs.empty()) << what;
  }
}

TEST(BvhTree, ASmallWorldsPairSearchFitsTheTreeOnlyWhenAsked) {
  // A small world's sweep reads the colliders' boxes alone: unasked, it leaves the
  // tree as it was, marked fitted to older bounds, and finds the pairs of a fitting
  // solve; asked again, the tree is a fresh refit's.
  LowPhyScene scene = world_only();
  add_collider(scene, BodyRef::link(0), plane());
  const auto a = add_link(scene, 0);
  add_collider(scene, BodyRef::link(a), sphere(0.5f));
  const auto b = add_link(scene, 0);
  add_collider(scene, BodyRef::link(b), sphere(0.5f));
  const auto c = add_link(scene, b);
  add_collider(scene, BodyRef::link(c), sphere(0.5f));
  // Two harnesses from one scene, each with its own workspace, so the one that fits its tree
  // cannot help the other.
  Harness fitting(scene);
  Harness lazy(scene);
  lazy.fit_tree = false;
  // With a at x = 0, c at x = 5 and radii of 0.5, boxes overlap below a distance of 1 along x: at
  // 0.8 b reaches a, at 3 it is 3 and 2 away from them, at 4.5 it is 0.5 from c.
  const std::vector<std::pair<const char*, Eigen::Vector3f>> places_of_b = {
      {"b meets a", {0.8f, 0, 0}}, {"b alone", {3, 0, 0}}, {"b meets c", {4.5f, 0, 0}}};
  for (const auto& [what, place] : places_of_b) {
    for (Harness* h : {&fitting, &lazy}) {
      h->transforms[a] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(0, 0, 0.4f));
      h->transforms[b] = transform_of(Eigen::Quaternionf::Identity(), place + Eigen::Vector3f(0, 0, 0.4f));
      h->transforms[c] = transform_of(Eigen::Quaternionf::Identity(), Eigen::Vector3f(5, 0, 0.4f));
    }
    const std::vector<OrderedPair> pairs = fitting.run(kBvh);
    // Compares whole vectors, so the pairs must also come in the same order.
    EXPECT_EQ(lazy.run(kBvh), pairs) << what;
    EXPECT_TRUE(fitting.ws.bvh_tree.fitted_to(fitting.ws.world_bounds)) << what;
    EXPECT_FALSE(lazy.ws.bvh_tree.fitted_to(lazy.ws.world_bounds)) << what;
  }
  // The transforms are still those of the last place, so no bound moves in this run. The lazy tree
  // must be fitted because it lags behind the bounds, not because they change.
  lazy.fit_tree = true;
  EXPECT_EQ(lazy.run(kBvh), fitting.run(kBvh));
  ASSERT_TRUE(lazy.ws.bvh_tree.fitted_to(lazy.ws.world_bounds));
  ASSERT_EQ(lazy.ws.bvh_tree.nodes.size(), fitting.ws.bvh_tree.nodes.size());
  for (std::size_t n = 0; n < fitting.ws.bvh_tree.nodes.size(); ++n) {
    EXPECT_EQ(lazy.ws.bvh_tree.nodes[n].self_aabb, fitting.ws.bvh_tree.nodes[n].self_aabb) << "node " << n;
    EXPECT_EQ(lazy.ws.bvh_tree.nodes[n].subtree_aabb, fitting.ws.bvh_tree.nodes[n].subtree_aabb) << "node " << n;
  }
}

}  // namespace
