#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_broadphase/broad_phase/execute_broad_phase.hpp"
#include "tarvensim_broadphase/interface/collider_bound.hpp"
#include "tarvensim_broadphase/interface/query_collider.hpp"
#include "tarvensim_broadphase/spatial_acc/bvh_tree.hpp"
#include "tarvensim_broadphase/spatial_acc/grid.hpp"
#include "tarvensim_broadphase/spatial_acc/root_collider_grid.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/data/any_pipeline_data.hpp"
#include "tarvensim_core/plugin/any_data.hpp"

namespace tarvensim_broadphase::impls::stage {

/// The broad phase's working state on one thread, reused by every world that
/// thread steps; a copy lives in a world's data while `report_flags.workspace` is
/// set (immediate ray casts read it).
///
/// The size caches (local bounds and root grid) and the world-bound cache belong to
/// the world and the `GeomSizes` version they were computed for: `cache_world` and
/// `applied_sizes_version` (none for a world without `GeomSizes`). A run for another
/// world or version recomputes them first.
class BroadPhaseWorkspace final
    : public tarvensim_core::anyset::Storable<BroadPhaseWorkspace, tarvensim_core::data::AnyPipelineData>,
      public tarvensim_core::anyset::Storable<BroadPhaseWorkspace, tarvensim_core::plugin::AnyData> {
public:
  bool size_cache_valid = false;
  std::optional<std::uint64_t> applied_sizes_version;
  std::uint64_t cache_world = 0;
  /// With the world's geometry sizes (used only for a world with `GeomSizes`).
  spatial_acc::RootColliderGrid root_collider_grid;
  std::vector<interface::ColliderLocalBound> collider_local_bounds;
  std::vector<interface::OptionalAabb> node_local_bounds;
  spatial_acc::GridInfo grid;
  spatial_acc::BvhTree bvh_tree;
  broad_phase::AccelerationStructureKind acceleration_kind = broad_phase::AccelerationStructureKind::Bvh;
  interface::ColliderWorldBoundCache world_bounds;

  /// The empty state (capacities kept; `acceleration_kind` unchanged).
  void reset();
  void prepare_for_model(const tarvensim_core::model::Model&) override { reset(); }
};

}  // namespace tarvensim_broadphase::impls::stage

TARVEN_TYPE_NAME(tarvensim_broadphase::impls::stage::BroadPhaseWorkspace,
                 "tarvensim_broadphase::impls::stage::BroadPhaseWorkspace");
