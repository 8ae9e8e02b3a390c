#pragma once

#include <cstdint>

#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_workspace.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/collider/geom_sizes.hpp"

namespace tarvensim_broadphase::impls::stage {

/// What a size refresh reads.
struct GeomSizeContext {
  const tarvensim_core::model::scene::LowPhyScene& scene;
  const tarvensim_hl::model::apparent::ApparentModel& apparent;
  /// The world's sizes; none for a world that never overrode one.
  const tarvensim_hl::model::collider::GeomSizes* sizes;
  const model::BroadPhaseModel& model;
  const interface::ShapeBoundAssets& assets;
  /// The stepped world's `BroadPhaseWorldKey`.
  std::uint64_t world;
  bool force = false;
};

/// Whether the workspace's size caches were computed for world `world` and its
/// `GeomSizes` version (or for it without one): a run then needs neither the model's
/// shape assets nor `update_geom_size_caches`.
inline bool geom_size_caches_current(const BroadPhaseWorkspace& workspace, std::uint64_t world,
                                     const tarvensim_hl::model::collider::GeomSizes* sizes) {
  if (!workspace.size_cache_valid || workspace.cache_world != world) return false;
  const std::optional<std::uint64_t>& applied = workspace.applied_sizes_version;
  return sizes != nullptr ? applied && *applied == sizes->version : !applied;
}

/// Brings the workspace's size caches to the world's sizes. Nothing happens (false)
/// when they were computed for this world and this `GeomSizes` version (or for this
/// world without one) and `force` is off. Otherwise, with sizes, the local bounds of
/// spheres, cylinders, capsules, cuboids and ellipsoids are recomputed from their
/// geometries' current sizes (sphere r = s0; cylinder, capsule r = s0, h = s1; cuboid
/// and ellipsoid half extents = s), other colliders keep the model's bounds, and the
/// node bounds and the root grid are rebuilt; without sizes the caches are emptied
/// (the model's bounds apply). Returns true: the caller then empties the
/// world-bound cache so that the run rebuilds it in full.
bool update_geom_size_caches(BroadPhaseWorkspace& workspace, const GeomSizeContext& ctx);

}  // namespace tarvensim_broadphase::impls::stage
