/*
 * Builds a broad-phase algorithm of a requested kind from a finished model and swaps it into the
 * model's BroadPhaseAlgorithm. The filters are derived afresh from the scene, the apparent model
 * and the stored ignore set, so the swap needs those modules in the store.
 */
#include "tarvensim_broadphase/impls/model/algorithm_replacement.hpp"

#include "tarvensim_broadphase/broad_phase/brute_force_broad_phase.hpp"
#include "tarvensim_broadphase/broad_phase/bvh_broad_phase.hpp"
#include "tarvensim_broadphase/broad_phase/grid_broad_phase.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_broadphase/impls/model/ignore_groups.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvensim_broadphase::impls::model {

using broad_phase::AccelerationStructureKind;

// Any name other than the two tested here counts as Bvh, which covers the different BVH filter
// variants without listing them.
AccelerationStructureKind broad_phase_kind_of_name(std::string_view name) {
  if (name == "BruteForce") return AccelerationStructureKind::BruteForce;
  if (name == "Grid") return AccelerationStructureKind::Grid;
  return AccelerationStructureKind::Bvh;
}

std::shared_ptr<const broad_phase::ExecuteBroadPhase> make_broad_phase(AccelerationStructureKind kind,
                                                                      const tarvensim_core::model::Model::Store& store) {
  using namespace broad_phase;
  const auto& scene = store.get<tarvensim_core::model::scene::LowPhyScene>();
  const auto& model = store.get<BroadPhaseModel>();
  auto groups = build_collider_ignore_groups(scene, store.get<tarvensim_hl::model::apparent::ApparentModel>());
  // All three filters go in whatever the model holds, which gives the algorithm kinds one common
  // filter type. The groups are copied here because the BVH branch still needs them.
  FullPairFilter pair_filter{{DisableSelfCollisionPairFilter{groups}, CollisionMaskPairFilter{},
                              CollisionIgnorePairFilter{model.collision_ignores}}};
  if (kind == AccelerationStructureKind::BruteForce) {
    return std::make_shared<const BruteForceBroadPhase>(std::move(pair_filter));
  }
  if (kind == AccelerationStructureKind::Grid) return std::make_shared<const GridBroadPhase>(std::move(pair_filter));
  auto [self, subtree] = build_node_ignore_group_summaries(scene, groups);
  using Traversal = TraversalFilters<BvhDisableSelfCollisionFilter>;
  // The last use of groups and of both summaries, so they can be moved; the node summaries above
  // had to be built from groups first.
  Traversal traversal{{BvhDisableSelfCollisionFilter{std::move(groups), std::move(self), std::move(subtree)}}};
  return std::make_shared<const BvhBroadPhase<Traversal, FullPairFilter>>(
      BvhFilterSet<Traversal, FullPairFilter>{std::move(traversal), std::move(pair_filter)});
}

bool replace_broad_phase(tarvensim_core::model::Model& model, AccelerationStructureKind kind) {
  const auto current = model.store().get<BroadPhaseAlgorithm>().algorithm();
  // An algorithm of the requested kind stays in place, including a BVH variant with fewer filters
  // than make_broad_phase would give it. With no current algorithm, a new one is always built.
  if (current && broad_phase_kind_of_name(current->name()) == kind) return false;
  auto replacement = make_broad_phase(kind, model.store());
  model.store_mut().try_get_mut<BroadPhaseAlgorithm>()->replace(std::move(replacement));
  return true;
}

}  // namespace tarvensim_broadphase::impls::model
