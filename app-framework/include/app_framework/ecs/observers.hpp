#pragma once

// Observers: callbacks run at once when an event is triggered, globally or aimed at
// an entity (lifecycle events are aimed at the entity whose component changes).
// An observer gets the trigger and a Commands; what it queues is applied as soon as it
// returns, so, when a command triggers it, before the next command of that queue.
//
//   add_observer<OnAdd<Health>>(world, [](const Trigger<OnAdd<Health>>& t, Commands& c) { ... });
//   observe<Hit>(world, target, [](const Trigger<Hit>& t, Commands&) { ... });
//   trigger_targets(world, Hit{3}, target);

#include <optional>

#include "app_framework/ecs/commands.hpp"

namespace app_framework::ecs {

template <class E>
struct Trigger {
  const E& event;
  /// The entity the trigger was aimed at, if any.
  std::optional<Entity> target;
};

namespace observers_detail {
template <class E, class F>
ObserverRegistry::Callback wrap(F f) {
  return [f = std::move(f)](World& world, const void* data, std::optional<Entity> target) {
    CommandQueue queue;
    Commands commands(world, queue);
    f(Trigger<E>{*static_cast<const E*>(data), target}, commands);
    queue.apply(world);
  };
}
}  // namespace observers_detail

/// Observes every trigger of E.
template <class E, class F>
ObserverId add_observer(World& world, F f) {
  return world.observers().add(TypeKey::of<E>(), std::nullopt, observers_detail::wrap<E>(std::move(f)));
}

/// Observes triggers of E aimed at `entity`; dropped when the entity is despawned.
template <class E, class F>
ObserverId observe(World& world, Entity entity, F f) {
  return world.observers().add(TypeKey::of<E>(), entity, observers_detail::wrap<E>(std::move(f)));
}

template <class E>
void trigger(World& world, const E& event) {
  world.observers().trigger(world, TypeKey::of<E>(), &event, std::nullopt);
}

template <class E>
void trigger_targets(World& world, const E& event, Entity target) {
  world.observers().trigger(world, TypeKey::of<E>(), &event, target);
}

}  // namespace app_framework::ecs
