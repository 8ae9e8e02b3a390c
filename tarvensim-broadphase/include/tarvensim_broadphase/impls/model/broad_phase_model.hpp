#pragma once

// The broad phase's model modules: what never changes from step to step, and the
// algorithm in use.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_broadphase/broad_phase/execute_broad_phase.hpp"
#include "tarvensim_broadphase/broad_phase/pair_filters.hpp"
#include "tarvensim_broadphase/impls/model/relaxed_flag.hpp"
#include "tarvensim_broadphase/interface/collider_bound.hpp"
#include "tarvensim_broadphase/spatial_acc/root_collider_grid.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/plugin/module.hpp"

namespace tarvensim_broadphase::impls::model {

/// What is published after each broad-phase run (both off when built). The flags
/// may be flipped between steps while other threads step worlds of the model.
struct BroadPhaseReportFlags {
  /// Copy the workspace into the world's data (immediate ray casts read it).
  RelaxedFlag workspace = false;
  /// Copy the candidate pairs into the world's data, and keep them even when
  /// contacts or constraints are disabled.
  RelaxedFlag pairs = false;
};

/// Local bounds of colliders and nodes.
struct LocalBounds {
  std::vector<interface::ColliderLocalBound> colliders;
  /// One per node: the node's finite colliders placed by their local poses.
  std::vector<interface::OptionalAabb> nodes;
};

/// Places every finite collider bound in its owner node's bound.
std::vector<interface::OptionalAabb> node_local_bounds(const tarvensim_core::model::scene::LowPhyScene& scene,
                                                       std::span<const interface::ColliderLocalBound> colliders);

/// The grid over the world link's colliders, placed by their local poses alone
/// (identity node pose); infinite or non-finite boxes are left out.
spatial_acc::RootColliderGrid build_root_collider_grid(const tarvensim_core::model::scene::LowPhyScene& scene,
                                                       std::span<const interface::ColliderLocalBound> colliders);

/// The assets the shape boxes read: the height fields (required) and the run-time
/// hull and SDF indexes (when present).
interface::ShapeBoundAssets shape_bound_assets(const tarvensim_core::model::Model::Store& store);

class BroadPhaseModel final
    : public tarvensim_core::anyset::Storable<BroadPhaseModel, tarvensim_core::plugin::Module> {
public:
  BroadPhaseModel() = default;

  /// Local bounds of every collider (margin = `margin_override` when present, else
  /// the collider's own), node bounds, the infinite-plane list, the root nodes and
  /// the root-collider grid, from the store's `LowPhyScene` and assets. Shape
  /// checks fault with their messages.
  static BroadPhaseModel create(const tarvensim_core::model::Model::Store& store, std::optional<float> margin_override);

  spatial_acc::RootColliderGrid root_collider_grid;
  std::vector<interface::OptionalAabb> node_local_bounds;
  std::vector<interface::ColliderLocalBound> collider_local_bounds;
  /// The world link's children, then every mocap node in ascending order.
  std::vector<std::uint64_t> root_nodes;
  std::optional<float> margin_override;
  broad_phase::CollisionIgnoreSet collision_ignores;
  std::vector<std::uint64_t> infinite_colliders;
  BroadPhaseReportFlags report_flags;
};

/// The margin a collider's bound is grown by.
inline float effective_margin(const BroadPhaseModel& model, const tarvensim_core::model::collider::Collider& c) {
  return model.margin_override.value_or(c.margin);
}

/// The broad-phase algorithm in use; copies share the algorithm object.
///
/// The application may replace the algorithm while other threads step worlds of the
/// model: the pointer is read and replaced under a lock, and a run holds the
/// algorithm it read until it ends, so a replaced algorithm lives on until its last
/// run is over. The lock is held only to copy the pointer, once per run.
class BroadPhaseAlgorithm final
    : public tarvensim_core::anyset::Storable<BroadPhaseAlgorithm, tarvensim_core::plugin::Module> {
public:
  BroadPhaseAlgorithm() = default;
  explicit BroadPhaseAlgorithm(std::shared_ptr<const broad_phase::ExecuteBroadPhase> algorithm)
      : algorithm_(std::move(algorithm)) {}
  BroadPhaseAlgorithm(const BroadPhaseAlgorithm& other) : algorithm_(other.algorithm()) {}
  BroadPhaseAlgorithm& operator=(const BroadPhaseAlgorithm& other) {
    replace(other.algorithm());
    return *this;
  }

  /// The algorithm in use; keep the returned pointer for as long as it is used.
  std::shared_ptr<const broad_phase::ExecuteBroadPhase> algorithm() const {
    const std::lock_guard lock(mutex_);
    return algorithm_;
  }
  /// Installs `algorithm` for the runs that start from now on.
  void replace(std::shared_ptr<const broad_phase::ExecuteBroadPhase> algorithm) {
    const std::lock_guard lock(mutex_);
    algorithm_.swap(algorithm);
  }

private:
  mutable std::mutex mutex_;
  std::shared_ptr<const broad_phase::ExecuteBroadPhase> algorithm_;
};

}  // namespace tarvensim_broadphase::impls::model

TARVEN_TYPE_NAME(tarvensim_broadphase::impls::model::BroadPhaseModel,
                 "tarvensim_broadphase::impls::model::BroadPhaseModel");
TARVEN_TYPE_NAME(tarvensim_broadphase::impls::model::BroadPhaseAlgorithm,
                 "tarvensim_broadphase::impls::model::BroadPhaseAlgorithm");
