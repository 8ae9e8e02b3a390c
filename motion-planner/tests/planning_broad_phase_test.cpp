#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "motion_planner/collision_checker/planning_broad_phase.hpp"
#include "motion_planner/collision_checker/planning_broad_phase_run.hpp"
#include "motion_planner/state_space/planning_rng.hpp"
#include "support/arm7_scene.hpp"
#include "tarvensim_broadphase/broad_phase/bvh_broad_phase.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_broadphase/impls/model/ignore_groups.hpp"

namespace {

namespace bp = tarvensim_broadphase::broad_phase;
using motion_planner::collision_checker::build_chain_scope_filter;
using motion_planner::collision_checker::build_planning_broadphase_algorithm;
using motion_planner::collision_checker::run_planning_broad_phase;
using motion_planner::state_space::PlanningRng;
using motion_planner_testing::Arm7Scene;
using tarvensim_core::utils::OrderedPair;

/// The same broad phase without `ChainScopeFilter`.
std::shared_ptr<const bp::ExecuteBroadPhase> unscoped(const tarvensim_core::model::Model& model) {
  namespace impl = tarvensim_broadphase::impls::model;
  const auto& scene = model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  const auto& apparent = model.store().get<tarvensim_hl::model::apparent::ApparentModel>();
  auto groups = impl::build_collider_ignore_groups(scene, apparent);
  auto [self, subtree] = impl::build_node_ignore_group_summaries(scene, groups);
  using Traversal = bp::TraversalFilters<bp::BvhDisableSelfCollisionFilter>;
  Traversal traversal{{bp::BvhDisableSelfCollisionFilter{groups, self, subtree}}};
  bp::FullPairFilter pairs{{bp::DisableSelfCollisionPairFilter{groups}, bp::CollisionMaskPairFilter{},
                            bp::CollisionIgnorePairFilter{model.store().get<impl::BroadPhaseModel>().collision_ignores}}};
  return std::make_shared<const bp::BvhBroadPhase<Traversal, bp::FullPairFilter>>(
      bp::BvhFilterSet<Traversal, bp::FullPairFilter>{std::move(traversal), std::move(pairs)});
}

std::set<OrderedPair> candidates(Arm7Scene& s, const bp::ExecuteBroadPhase& algorithm) {
  std::vector<OrderedPair> pairs;
  tarvensim_broadphase::impls::stage::BroadPhaseWorkspace workspace;
  run_planning_broad_phase(s.arm.model, algorithm, s.state.working.transforms, workspace, pairs);
  return {pairs.begin(), pairs.end()};
}

TEST(PlanningBroadPhase, ScopeFlagsFollowTheAffectedLinks) {
  Arm7Scene s;
  const auto& scene = s.arm.viewer.scene();
  // The cube's translation link (1) owns no collider; its ball link (2) does.
  const std::vector<std::uint64_t> links{1, 9};
  const auto filter = build_chain_scope_filter(scene, links);
  const std::uint64_t nodes = scene.links.size() + scene.mocaps.size();
  std::vector<bool> moving(nodes, false), scope(nodes, false);
  moving[9] = true;
  for (const std::uint64_t n : {0, 1, 3, 4, 5, 6, 7, 8, 9}) scope[n] = true;
  EXPECT_EQ(filter.moving, moving);
  EXPECT_EQ(filter.scope, scope);
}

TEST(PlanningBroadPhase, CandidatesAreTheUnscopedOnesThatInvolveAMovingCollider) {
  Arm7Scene s;
  const auto all = unscoped(s.arm.model);
  const std::set<std::uint64_t> moving(s.plan.chain_collider_indices().begin(), s.plan.chain_collider_indices().end());
  const OrderedPair table_on_floor = OrderedPair::from({s.collider("floor"), s.collider("table_top")});
  PlanningRng rng = PlanningRng::seed_from(77);
  int with_candidates = 0;
  for (int i = 0; i < 300; ++i) {
    std::vector<float> q(7);
    s.space.sample_uniform(q, rng);
    ASSERT_TRUE(s.plan.update_transforms(s.context, s.state, q).has_value());
    const std::set<OrderedPair> scoped = candidates(s, *s.plan.broad_phase());
    const std::set<OrderedPair> unscoped_pairs = candidates(s, *all);
    std::set<OrderedPair> expected;
    for (const OrderedPair& p : unscoped_pairs) {
      if (moving.contains(p.low) || moving.contains(p.high)) expected.insert(p);
    }
    EXPECT_EQ(scoped, expected);
    // The table rests on the floor: a candidate only without the scope filter.
    EXPECT_TRUE(unscoped_pairs.contains(table_on_floor));
    EXPECT_FALSE(scoped.contains(table_on_floor));
    if (!scoped.empty()) ++with_candidates;
  }
  EXPECT_GT(with_candidates, 30);
}

TEST(PlanningBroadPhase, LinksWithoutCollidersYieldNoCandidates) {
  Arm7Scene s;
  const auto algorithm = build_planning_broadphase_algorithm(s.arm.model, std::vector<std::uint64_t>{1});
  for (const float j1 : {0.0f, 0.5f}) {
    ASSERT_TRUE(s.plan.update_transforms(s.context, s.state, motion_planner_testing::reaching(j1)).has_value());
    EXPECT_TRUE(candidates(s, *algorithm).empty());
  }
  // The arm's own broad phase does find the obstacle in front of it.
  ASSERT_TRUE(s.plan.update_transforms(s.context, s.state, motion_planner_testing::reaching(0.0f)).has_value());
  EXPECT_TRUE(candidates(s, *algorithm).empty());
  EXPECT_FALSE(candidates(s, *s.plan.broad_phase()).empty());
}

TEST(PlanningBroadPhase, DescribesItsFilters) {
  Arm7Scene s;
  const std::string text = s.plan.broad_phase()->debug();
  EXPECT_NE(text.find("ChainScopeFilter { moving: [false, false, false, true"), std::string::npos) << text;
  EXPECT_NE(text.find("CollisionIgnorePairFilter"), std::string::npos) << text;
}

}  // namespace
