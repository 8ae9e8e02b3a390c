#pragma once

// The planner's own instance of the engine's BVH broad phase: the usual ignore-group,
// mask and ignored-pair filters plus `ChainScopeFilter`, which prunes every test that
// cannot involve a collider moving with the chain.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tarvensim_broadphase/broad_phase/execute_broad_phase.hpp"
#include "tarvensim_broadphase/broad_phase/full_pair_filter.hpp"
#include "tarvensim_broadphase/broad_phase/traversal_filters.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"

namespace motion_planner::collision_checker {

/// One entry per broad-phase node (the scene's links, then its mocap bodies; mocap
/// entries always false).
///   moving[n]: n is an affected link that owns a collider;
///   scope[n]:  n is an affected link or an ancestor of one: its subtree may hold a
///              moving collider.
/// A test is kept only when it can involve a moving collider.
struct ChainScopeFilter {
  std::vector<bool> moving;
  std::vector<bool> scope;

  /// Pairs inside n's subtree.
  bool accept_subtree(std::uint64_t n) const { return scope.at(n); }
  /// Own colliders of a against the subtree of b.
  bool accept_node_vs_subtree(std::uint64_t a, std::uint64_t b) const { return moving.at(a) || scope.at(b); }
  /// The subtree of a against the subtree of b.
  bool accept_subtree_vs_subtree(std::uint64_t a, std::uint64_t b) const { return scope.at(a) || scope.at(b); }
  /// Own colliders of a against own colliders of b.
  bool accept_node_vs_node(std::uint64_t a, std::uint64_t b) const { return moving.at(a) || moving.at(b); }
};

/// "ChainScopeFilter { moving: [..], scope: [..] }".
std::string debug(const ChainScopeFilter& filter);

using PlanningTraversal = tarvensim_broadphase::broad_phase::TraversalFilters<
    tarvensim_broadphase::broad_phase::BvhDisableSelfCollisionFilter, ChainScopeFilter>;

/// The `ChainScopeFilter` of a set of affected links (a link index outside the
/// scene faults).
ChainScopeFilter build_chain_scope_filter(const tarvensim_core::model::scene::LowPhyScene& scene,
                                          std::span<const std::uint64_t> links);

/// The BVH broad phase for the affected `links`, from the model's ignore groups,
/// collision masks and ignored pairs. A missing `BroadPhaseModel`, `LowPhyScene` or
/// `ApparentModel` faults with "Data not found: {}".
std::shared_ptr<const tarvensim_broadphase::broad_phase::ExecuteBroadPhase> build_planning_broadphase_algorithm(
    const tarvensim_core::model::Model& model, std::span<const std::uint64_t> links);

}  // namespace motion_planner::collision_checker
