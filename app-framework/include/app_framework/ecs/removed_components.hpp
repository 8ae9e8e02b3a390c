#pragma once

// Reads which entities lost a T (by removal or despawn) since the reading run's previous
// run. A removal stays in the log for two frames (World::clear_trackers), so a reader
// that runs every frame sees it exactly once.

#include <vector>

#include "app_framework/ecs/world.hpp"

namespace app_framework::ecs {

template <class T>
class RemovedComponents {
public:
  RemovedComponents(const World& world, Tick last_run, Tick this_run)
      : world_(&world), last_run_(last_run), this_run_(this_run) {}

  std::vector<Entity> read() const {
    std::vector<Entity> out;
    if (const SparseSet<T>* set = world_->storage<T>())
      for (const Removal& removal : set->removals())
        if (is_newer(removal.tick, last_run_, this_run_)) out.push_back(removal.entity);
    return out;
  }

private:
  const World* world_;
  Tick last_run_;
  Tick this_run_;
};

}  // namespace app_framework::ecs
