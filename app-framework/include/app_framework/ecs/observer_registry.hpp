#pragma once

// The world's type-erased list of observers: per event type, callbacks that watch
// every trigger of it (global) or only triggers aimed at one entity.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/type_key.hpp"

namespace app_framework::ecs {

class World;

using ObserverId = std::uint64_t;

class ObserverRegistry {
public:
  using Callback = std::function<void(World&, const void* event, std::optional<Entity> target)>;

  ObserverId add(const TypeKey& event, std::optional<Entity> watched, Callback callback);
  bool remove(ObserverId id);
  /// Drops the observers aimed at `entity` (it is gone).
  void forget(Entity entity);
  /// Calls the global observers of `event`, then those aimed at `target`, in the order
  /// they were added. Observers added meanwhile wait for the next trigger.
  void trigger(World& world, const TypeKey& event, const void* data, std::optional<Entity> target) const;
  bool watches(const TypeKey& event) const { return by_event_.contains(event); }

private:
  struct Entry {
    ObserverId id;
    std::optional<Entity> watched;
    std::shared_ptr<Callback> callback;
  };
  TypeMap<std::vector<Entry>> by_event_;
  ObserverId next_id_ = 1;
};

}  // namespace app_framework::ecs
