#include "motion_planner/collision_checker/planning_broad_phase.hpp"

#include "tarven_utils/index_check.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_broadphase/broad_phase/bvh_broad_phase.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_broadphase/impls/model/ignore_groups.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace motion_planner::collision_checker {

namespace {

namespace bp = tarvensim_broadphase::broad_phase;

std::string debug_flags(const std::vector<bool>& flags) {
  std::string out = "[";
  for (std::size_t i = 0; i < flags.size(); ++i) out += (i ? ", " : "") + tarven_utils::text::debug(bool(flags[i]));
  return out + "]";
}

}  // namespace

std::string debug(const ChainScopeFilter& filter) {
  return "ChainScopeFilter { moving: " + debug_flags(filter.moving) + ", scope: " + debug_flags(filter.scope) + " }";
}

ChainScopeFilter build_chain_scope_filter(const tarvensim_core::model::scene::LowPhyScene& scene,
                                          std::span<const std::uint64_t> links) {
  const std::uint64_t nodes = scene.links.size() + scene.mocaps.size();
  ChainScopeFilter filter{std::vector<bool>(nodes, false), std::vector<bool>(nodes, false)};
  for (const std::uint64_t l : links) {
    const auto* link = &tarven_utils::at_checked(scene.links, l);
    if (!link->colliders.empty()) filter.moving[l] = true;
    filter.scope[l] = true;
    while (link->parent) {
      filter.scope[*link->parent] = true;
      link = &tarven_utils::at_checked(scene.links, *link->parent);
    }
  }
  return filter;
}

std::shared_ptr<const bp::ExecuteBroadPhase> build_planning_broadphase_algorithm(
    const tarvensim_core::model::Model& model, std::span<const std::uint64_t> links) {
  namespace impl = tarvensim_broadphase::impls::model;
  const auto& store = model.store();
  const auto& bp_model = store.get<impl::BroadPhaseModel>();
  const auto& scene = store.get<tarvensim_core::model::scene::LowPhyScene>();
  const auto& apparent = store.get<tarvensim_hl::model::apparent::ApparentModel>();

  ChainScopeFilter scope = build_chain_scope_filter(scene, links);
  auto groups = impl::build_collider_ignore_groups(scene, apparent);
  auto [self, subtree] = impl::build_node_ignore_group_summaries(scene, groups);
  PlanningTraversal traversal{
      {bp::BvhDisableSelfCollisionFilter{std::move(groups), std::move(self), std::move(subtree)}, std::move(scope)}};
  bp::FullPairFilter pairs{{bp::DisableSelfCollisionPairFilter{impl::build_collider_ignore_groups(scene, apparent)},
                            bp::CollisionMaskPairFilter{}, bp::CollisionIgnorePairFilter{bp_model.collision_ignores}}};
  return std::make_shared<const bp::BvhBroadPhase<PlanningTraversal, bp::FullPairFilter>>(
      bp::BvhFilterSet<PlanningTraversal, bp::FullPairFilter>{std::move(traversal), std::move(pairs)});
}

}  // namespace motion_planner::collision_checker
