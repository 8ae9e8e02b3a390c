#pragma once

// The broad phase's model modules: what never changes from step to step, and the
// algorithm in use.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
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
  /// Whether a stage of the step casts rays through the link tree (ray-cast sensors):
  /// the tree is then fitted to every run's bounds, as while `report_flags.workspace`
  /// is on. Otherwise a small world's pair search, which reads the colliders' boxes
  /// alone, leaves it as it was.
  bool rays_read_tree = false;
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
/// run is over. Every install draws a `generation` no other install in the process
/// drew, readable without the lock: a thread that still holds the algorithm of the
/// current generation goes on with it and takes the lock only after a replacement,
/// so a step writes no memory the stepping threads share.
class BroadPhaseAlgorithm final
    : public tarvensim_core::anyset::Storable<BroadPhaseAlgorithm, tarvensim_core::plugin::Module> {
public:
  /// An algorithm with the generation of its install (0: none).
  struct Installed {
    std::shared_ptr<const broad_phase::ExecuteBroadPhase> algorithm;
    std::uint64_t generation = 0;
  };

  BroadPhaseAlgorithm() : BroadPhaseAlgorithm(nullptr) {}
  explicit BroadPhaseAlgorithm(std::shared_ptr<const broad_phase::ExecuteBroadPhase> algorithm)
      : installed_{std::move(algorithm), draw_generation()}, generation_(installed_.generation) {}
  BroadPhaseAlgorithm(const BroadPhaseAlgorithm& other)
      : installed_(other.installed()), generation_(installed_.generation) {}
  BroadPhaseAlgorithm& operator=(const BroadPhaseAlgorithm& other) {
    install(other.installed());
    return *this;
  }

  /// The algorithm in use; keep the returned pointer for as long as it is used.
  std::shared_ptr<const broad_phase::ExecuteBroadPhase> algorithm() const { return installed().algorithm; }
  /// The algorithm in use with its generation, read together under the lock.
  Installed installed() const {
    const std::lock_guard lock(mutex_);
    return installed_;
  }
  /// The generation of the algorithm in use, read without the lock.
  std::uint64_t generation() const { return generation_.load(std::memory_order_relaxed); }
  /// Installs `algorithm` for the runs that start from now on.
  void replace(std::shared_ptr<const broad_phase::ExecuteBroadPhase> algorithm) {
    install({std::move(algorithm), draw_generation()});
  }

private:
  static std::uint64_t draw_generation();
  /// The algorithm installed before leaves with `installed`, freed (if last) after the lock.
  void install(Installed installed) {
    const std::lock_guard lock(mutex_);
    std::swap(installed_, installed);
    generation_.store(installed_.generation, std::memory_order_relaxed);
  }

  mutable std::mutex mutex_;
  Installed installed_;
  std::atomic<std::uint64_t> generation_;
};

}  // namespace tarvensim_broadphase::impls::model

TARVEN_TYPE_NAME(tarvensim_broadphase::impls::model::BroadPhaseModel,
                 "tarvensim_broadphase::impls::model::BroadPhaseModel");
TARVEN_TYPE_NAME(tarvensim_broadphase::impls::model::BroadPhaseAlgorithm,
                 "tarvensim_broadphase::impls::model::BroadPhaseAlgorithm");
