// The broad-phase model built from a low-level scene, and the self-collision groups.

#include <gtest/gtest.h>

#include "broadphase_fixtures.hpp"
#include "tarvensim_broadphase/impls/model/ignore_groups.hpp"

namespace {

using namespace bp_fixtures;
using tarvensim_broadphase::interface::Aabb3;
using tarvensim_broadphase::interface::ColliderLocalBound;
using tarvensim_broadphase::impls::model::BroadPhaseModel;
using tarvensim_broadphase::impls::model::IgnoreGroupSummary;

// Cube centred on the origin that reaches h along each axis, the shape expected of a centred box
// collider once its margin is added on all sides.
Aabb3 sym(float h) { return Aabb3{Eigen::Vector3f::Constant(-h), Eigen::Vector3f::Constant(h)}; }

TEST(BroadPhaseModel, MarginsAndTheirOverride) {
  LowPhyScene scene = world_only();
  const auto a = add_link(scene, 0);
  add_collider(scene, BodyRef::link(a), box(0.5f, 0.5f, 0.5f), Eigen::Vector3f::Zero(), Eigen::Quaternionf::Identity(),
               0.02f);
  const auto model = model_of(scene);
  // Without an override the collider's own margin grows the box: 0.5 + 0.02 = 0.52.
  EXPECT_EQ(BroadPhaseModel::create(model.store(), std::nullopt).collider_local_bounds[0],
            ColliderLocalBound::finite(sym(0.52f)));
  // An override of 0 is a value, not the absence of one: it replaces the collider's 0.02, so the
  // bound falls back to the bare half extent of 0.5.
  const BroadPhaseModel overridden = BroadPhaseModel::create(model.store(), 0.0f);
  EXPECT_EQ(overridden.collider_local_bounds[0], ColliderLocalBound::finite(sym(0.5f)));
  EXPECT_EQ(overridden.margin_override, std::optional<float>(0.0f));
  EXPECT_TRUE(overridden.collision_ignores.empty());
  EXPECT_FALSE(overridden.report_flags.workspace || overridden.report_flags.pairs);
}

TEST(BroadPhaseModel, NodeBoundsInfinitePlanesAndRootNodes) {
  LowPhyScene scene = world_only();
  const auto a = add_link(scene, 0);
  const auto planes_only = add_link(scene, a);
  const auto empty_parent = add_link(scene, 0);
  const auto child = add_link(scene, empty_parent);
  // Mocap bodies are numbered after the links. The scene has links 0 to 4, so mocap 0 becomes node
  // 5.
  add_mocap(scene);
  add_collider(scene, BodyRef::link(0), plane(), Eigen::Vector3f::Zero(), Eigen::Quaternionf::Identity(), 0.1f);
  add_collider(scene, BodyRef::link(a), box(0.5f, 0.5f, 0.5f), Eigen::Vector3f(1, 0, 0));
  add_collider(scene, BodyRef::link(a), sphere(0.25f), Eigen::Vector3f(0, 0, -2));
  add_collider(scene, BodyRef::link(planes_only), plane());
  add_collider(scene, BodyRef::link(child), sphere(1.0f));
  add_collider(scene, BodyRef::mocap(0), sphere(1.0f));
  add_collider(scene, BodyRef::link(0), box(1, 1, 1), Eigen::Vector3f(0, 0, 5));
  const auto model = model_of(scene);
  const BroadPhaseModel bp = BroadPhaseModel::create(model.store(), std::nullopt);

  // Collider indices follow the order of the add_collider calls, so the two planes are 0 and 3.
  EXPECT_EQ(bp.infinite_colliders, (std::vector<std::uint64_t>{0, 3}));
  EXPECT_EQ(bp.collider_local_bounds[0], ColliderLocalBound::infinite(0.1f));
  ASSERT_TRUE(bp.node_local_bounds[a].has_value());
  // Union of the link's two colliders in its own frame. The box spans x 0.5 to 1.5 and z -0.5 to
  // 0.5, the sphere x -0.25 to 0.25 and z -2.25 to -1.75, and the box is the wider one in y.
  EXPECT_EQ(*bp.node_local_bounds[a], (Aabb3{Eigen::Vector3f(-0.25f, -0.5f, -2.25f), Eigen::Vector3f(1.5f, 0.5f, 0.5f)}));
  EXPECT_FALSE(bp.node_local_bounds[planes_only].has_value());
  // A node's bound covers its own colliders only, so the child's sphere does not show up in the
  // parent.
  EXPECT_FALSE(bp.node_local_bounds[empty_parent].has_value());
  // Roots are the direct children of the world, then the mocaps. A child without bounds of its own
  // stays in the list, as its descendants may still carry colliders; planes_only is left out
  // because its parent is a.
  EXPECT_EQ(bp.root_nodes, (std::vector<std::uint64_t>{a, empty_parent, 5}));
  // The root grid holds only the finite root box.
  ASSERT_TRUE(bp.root_collider_grid.bounds.has_value());
  // Half extent 1 around z = 5 gives 4 to 6.
  EXPECT_EQ(*bp.root_collider_grid.bounds, (Aabb3{Eigen::Vector3f(-1, -1, 4), Eigen::Vector3f(1, 1, 6)}));
}

TEST(BroadPhaseModel, RootGridIsEmptyWithoutFiniteRootColliders) {
  LowPhyScene scene = world_only();
  add_collider(scene, BodyRef::link(0), plane());
  const auto model = model_of(scene);
  const BroadPhaseModel bp = BroadPhaseModel::create(model.store(), std::nullopt);
  EXPECT_FALSE(bp.root_collider_grid.bounds.has_value());
  EXPECT_TRUE(bp.root_collider_grid.grid.occupied.empty());
}

TEST(BroadPhaseModel, IgnoreGroupsTakeTheOutermostFlaggedLink) {
  // User links: 0 ─ 1 (flagged) ─ 2 (flagged) ─ 3, and 4 unflagged under 0.
  LowPhyScene scene = world_only();
  // All low-level links hang directly under the world, so the nesting that the groups follow can
  // only come from the parents in the apparent model. User link l stands at low-level link l + 1.
  for (int i = 0; i < 5; ++i) add_link(scene, 0);
  for (std::uint64_t l = 1; l <= 5; ++l) add_collider(scene, BodyRef::link(l), sphere(0.1f));
  add_collider(scene, BodyRef::link(0), sphere(0.1f));  // a world-level geometry
  tarvensim_hl::model::apparent::ApparentModel apparent;
  const std::optional<std::uint64_t> parents[] = {std::nullopt, 0, 1, 2, 0};
  for (int l = 0; l < 5; ++l) {
    tarvensim_hl::model::apparent::ApparentLink link;
    link.parent = parents[l];
    link.disable_self_collision = l == 1 || l == 2;
    apparent.links.push_back(link);
  }
  for (int g = 0; g < 6; ++g) {
    tarvensim_hl::model::apparent::ApparentGeometry geom;
    // Geometry 5 keeps no owner. It belongs to the collider on the world link and must end up
    // without a group.
    if (g < 5) geom.owner = g;
    apparent.geoms.push_back(geom);
    apparent.collider_to_geom.push_back(g);
  }
  const auto groups = tarvensim_broadphase::impls::model::build_collider_ignore_groups(scene, apparent);
  // Links 2 and 3 both get group 1: link 2 is flagged itself, but its flagged ancestor 1 lies
  // further out and wins. Links 0 and 4 have no flagged link on their way up.
  EXPECT_EQ(groups, (std::vector<std::optional<std::uint64_t>>{std::nullopt, 1, 1, 1, std::nullopt, std::nullopt}));

  // Mocap subtree summaries join into node 0.
  LowPhyScene with_mocap = world_only();
  add_mocap(with_mocap);
  add_collider(with_mocap, BodyRef::mocap(0), sphere(0.1f));
  const auto [self, subtree] =
      tarvensim_broadphase::impls::model::build_node_ignore_group_summaries(with_mocap, {std::optional<std::uint64_t>(4)});
  // The world link has no collider of its own here, so its self summary stays empty while its
  // subtree summary takes group 4 from the mocap, which is node 1.
  EXPECT_EQ(self[0], IgnoreGroupSummary::empty());
  EXPECT_EQ(self[1], IgnoreGroupSummary::single(4));
  EXPECT_EQ(subtree[0], IgnoreGroupSummary::single(4));
}

}  // namespace
