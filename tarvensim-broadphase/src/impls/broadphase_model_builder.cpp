/*
 * Adds the broad phase to a model under construction. The build computes the constant bounds,
 * expands the scene's ignored link pairs into collider pairs, picks a BVH variant with just the
 * filters the scene calls for, and registers both modules and the stages that run them. An unknown
 * link name ends the build with an error before the model or the graphs are changed.
 */
#include <memory>

#include "tarvensim_broadphase/broad_phase/bvh_broad_phase.hpp"
#include "tarvensim_broadphase/impls/builder/broadphase_model_builder.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_broadphase/impls/model/ignore_groups.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_stage.hpp"
#include "tarvensim_core/pipeline/forward/forward_kinematic.hpp"
#include "tarvensim_hl/compile/convex/compile_runtime_convex_hull_index.hpp"
#include "tarvensim_hl/compile/sdf/compile_runtime_sdf_octree_bounds.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvensim_broadphase::impls::builder {

namespace {

using namespace broad_phase;
using tarvensim_hl::model::apparent::ApparentModel;
using tarvensim_hl::vsd2model::CompileError;

/// The colliders of every geometry of a user link.
std::vector<std::uint64_t> link_colliders(const ApparentModel& apparent, std::uint64_t link) {
  // A geometry owns a contiguous run of colliders: first_collider 4 with collider_count 3 adds 4,
  // 5 and 6.
  std::vector<std::uint64_t> out;
  for (const std::uint64_t g : apparent.links.at(link).geoms) {
    const auto& map = apparent.geom_low_maps.at(g);
    for (std::uint64_t k = 0; k < map.collider_count; ++k) out.push_back(map.first_collider + k);
  }
  return out;
}

// Expands pairs of link names into the cross product of their colliders: links with 2 and 3
// colliders give 6 pairs. The first name not found ends the expansion, and the error carries that
// name.
std::expected<CollisionIgnoreSet, CompileError> ignore_pairs(const ApparentModel& apparent,
                                                             const velkora_scene_descriptor::World& world) {
  CollisionIgnoreSet out;
  for (const auto& [a, b] : world.collision_ignores.link_pairs) {
    const auto ia = apparent.link_names.find(a);
    if (ia == apparent.link_names.end()) {
      return std::unexpected(CompileError{tarvensim_hl::vsd2model::InvalidScene{"invalid link id: " + a}});
    }
    const auto ib = apparent.link_names.find(b);
    if (ib == apparent.link_names.end()) {
      return std::unexpected(CompileError{tarvensim_hl::vsd2model::InvalidScene{"invalid link id: " + b}});
    }
    const std::vector<std::uint64_t> ca = link_colliders(apparent, ia->second);
    const std::vector<std::uint64_t> cb = link_colliders(apparent, ib->second);
    for (const std::uint64_t i : ca) {
      for (const std::uint64_t j : cb) {
        // Matters when a link is paired with itself: with colliders 4 and 5, the pairs (4, 4) and
        // (5, 5) are skipped, while (4, 5) and (5, 4) fall together in one ordered entry.
        if (i != j) out.insert(OrderedPair::from({i, j}));
      }
    }
  }
  return out;
}

template <class Traversal, class PairFilter>
std::shared_ptr<const ExecuteBroadPhase> bvh(Traversal traversal, PairFilter pair_filter) {
  // Each filter combination is a type of its own; returning the base pointer lets the branches of
  // choose_algorithm share one result type.
  return std::make_shared<const BvhBroadPhase<Traversal, PairFilter>>(
      BvhFilterSet<Traversal, PairFilter>{std::move(traversal), std::move(pair_filter)});
}

/// The BVH variant the model needs: the self-collision filters only when some
/// collider has a group, the ignore filter only when the ignore set is not empty.
std::shared_ptr<const ExecuteBroadPhase> choose_algorithm(const tarvensim_core::model::scene::LowPhyScene& scene,
                                                          const ApparentModel& apparent,
                                                          const CollisionIgnoreSet& ignores) {
  auto groups = model::build_collider_ignore_groups(scene, apparent);
  // A single grouped collider is enough to bring in the self-collision filters; a scene without
  // colliders counts as ungrouped.
  const bool grouped = std::any_of(groups.begin(), groups.end(), [](const auto& g) { return g.has_value(); });
  const bool ignoring = !ignores.empty();
  if (!grouped) {
    // The collision-mask filter is present in all four variants, even the smallest.
    if (!ignoring) return bvh(AllPairs{}, PairFilters<CollisionMaskPairFilter>{});
    return bvh(AllPairs{}, PairFilters<CollisionMaskPairFilter, CollisionIgnorePairFilter>{
                               {CollisionMaskPairFilter{}, CollisionIgnorePairFilter{ignores}}});
  }
  auto [self, subtree] = model::build_node_ignore_group_summaries(scene, groups);
  // The groups are copied, not moved, since the pair filters below need them as well. The
  // traversal filter works on node summaries, the pair filter on single colliders.
  TraversalFilters<BvhDisableSelfCollisionFilter> traversal{{BvhDisableSelfCollisionFilter{groups, self, subtree}}};
  if (!ignoring) {
    return bvh(std::move(traversal), PairFilters<DisableSelfCollisionPairFilter, CollisionMaskPairFilter>{
                                         {DisableSelfCollisionPairFilter{groups}, CollisionMaskPairFilter{}}});
  }
  return bvh(std::move(traversal),
             PairFilters<DisableSelfCollisionPairFilter, CollisionMaskPairFilter, CollisionIgnorePairFilter>{
                 {DisableSelfCollisionPairFilter{groups}, CollisionMaskPairFilter{}, CollisionIgnorePairFilter{ignores}}});
}

template <class Graph>
void add_stages(Graph& graph) {
  using namespace tarvensim_core::graph;
  // The pairs are computed from global transforms, so the stage must follow forward kinematics.
  // The report stage copies its results out and so must follow it in turn.
  graph.add(stage::BroadPhase{}, {stage_type<tarvensim_core::pipeline::forward::ForwardKinematic>()});
  graph.add(stage::BroadPhaseReportStage{}, {stage_type<stage::BroadPhase>()});
}

}  // namespace

// Both plugins have to run first: BroadPhaseModel::create reads the hull index and the SDF octree
// bounds from the store when it computes shape bounds.
std::vector<tarvensim_hl::vsd2model::PluginDependency> BroadphaseModelBuilder::deps() const {
  return {tarvensim_hl::vsd2model::dependency_on<tarvensim_hl::compile::convex::CompileRuntimeConvexHullIndex>(),
          tarvensim_hl::vsd2model::dependency_on<tarvensim_hl::compile::sdf::CompileRuntimeSdfOctreeBounds>()};
}

tarvensim_hl::vsd2model::BuildResult BroadphaseModelBuilder::build(tarvensim_hl::vsd2model::BuildContext& ctx) {
  const auto& store = ctx.model.store();
  model::BroadPhaseModel bp = model::BroadPhaseModel::create(store, ctx.world.simulate_option.override_contact_margin);
  const auto& apparent = store.get<ApparentModel>();
  auto ignores = ignore_pairs(apparent, ctx.world);
  // Nothing has been added to the model or the graphs yet, so a failure here leaves both as they
  // were.
  if (!ignores) return std::unexpected(ignores.error());
  bp.collision_ignores = std::move(*ignores);
  // Reads the ignore set inside bp, so it has to come after the assignment above and before bp is
  // moved into the model.
  auto algorithm =
      choose_algorithm(store.get<tarvensim_core::model::scene::LowPhyScene>(), apparent, bp.collision_ignores);
  ctx.model.add_module(model::BroadPhaseAlgorithm{std::move(algorithm)});
  ctx.model.add_module(std::move(bp));
  // Both graphs get the stages, so a run of forward kinematics alone also refreshes the pairs.
  add_stages(ctx.pipeline.step_graph);
  add_stages(ctx.pipeline.forward_kinematics_graph);
  return {};
}

}  // namespace tarvensim_broadphase::impls::builder
