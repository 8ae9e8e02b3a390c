#pragma once

// One simulated world of the interactive application, and the list of them.

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "tarvensim/duration.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"
#include "velkora_parallel/parallel_for.hpp"
#include "velkora_parallel/slice.hpp"

namespace tarvensim {

/// Work the application runs on a world after it is reset.
class OnSceneReset {
public:
  virtual ~OnSceneReset() = default;
  virtual void on_reset(const tarvensim_core::model::Model& model, tarvensim_core::data::InstanceState& state) = 0;
};

struct SceneInstance {
  /// Run by `TarvenSim::reset_data` after the state is rebuilt, in list order.
  std::vector<std::unique_ptr<OnSceneReset>> reset_hooks;
  /// Wall-clock time handed in by `tick` and not yet simulated.
  Duration pending_time;
  /// The world's simulated-time clock.
  Duration sim_time;
  /// Wall-clock time after which `tick` stops stepping this world for the call.
  Duration frame_budget = Duration{0, 16'000'000};
  /// `tick` leaves a paused world alone.
  bool paused = false;
  tarvensim_core::data::InstanceState state;
};

/// The worlds in creation order; a world is addressed by its index.
class SceneInstanceSet {
public:
  /// Up to this many worlds a loop runs on the calling thread, where handing work
  /// to the pool would cost more than the work.
  static constexpr std::size_t kSerialLimit = 1000;

  /// Runs `callback(index, instance)` on every world: in index order on the calling
  /// thread up to `kSerialLimit` worlds, split over the shared worker pool above.
  template <class F>
  void for_each_mut(const F& callback) {
    if (instances.size() <= kSerialLimit) {
      for (std::size_t i = 0; i < instances.size(); ++i) callback(i, instances[i]);
      return;
    }
    SceneInstance* const first = instances.data();
    velkora_parallel::parallel_for(velkora_parallel::SliceMut<SceneInstance>(std::span(instances)),
                                   [&](velkora_parallel::SliceMut<SceneInstance> piece) {
                                     for (SceneInstance& instance : piece) {
                                       callback(static_cast<std::size_t>(&instance - first), instance);
                                     }
                                   });
  }

  std::vector<SceneInstance> instances;
};

}  // namespace tarvensim
