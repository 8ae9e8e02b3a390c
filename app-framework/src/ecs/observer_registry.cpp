/*
 * Keeps observer callbacks in one list per event type and runs them when that event is triggered.
 * An entry watches either a single entity or none, and lists left empty are dropped from the map.
 */
#include "app_framework/ecs/observer_registry.hpp"

#include <memory>

namespace app_framework::ecs {

ObserverId ObserverRegistry::add(const TypeKey& event, std::optional<Entity> watched, Callback callback) {
  const ObserverId id = next_id_++;
  // The shared pointer lets the copy taken in trigger keep a callback alive when an observer
  // removes it mid-run.
  by_event_[event].push_back({id, watched, std::make_shared<Callback>(std::move(callback))});
  return id;
}

bool ObserverRegistry::remove(ObserverId id) {
  for (auto it = by_event_.begin(); it != by_event_.end(); ++it) {
    if (std::erase_if(it->second, [&](const Entry& e) { return e.id == id; }) > 0) {
      // Erasing invalidates the iterator, so the function must return before the loop advances it.
      if (it->second.empty()) by_event_.erase(it);
      return true;
    }
  }
  return false;
}

void ObserverRegistry::forget(Entity entity) {
  for (auto it = by_event_.begin(); it != by_event_.end();) {
    std::erase_if(it->second, [&](const Entry& e) { return e.watched == entity; });
    it = it->second.empty() ? by_event_.erase(it) : std::next(it);
  }
}

void ObserverRegistry::trigger(World& world, const TypeKey& event, const void* data,
                               std::optional<Entity> target) const {
  auto found = by_event_.find(event);
  if (found == by_event_.end()) return;
  // A copy: observers may add or remove observers while they run.
  const std::vector<Entry> entries = found->second;
  for (const Entry& entry : entries)
    if (!entry.watched) (*entry.callback)(world, data, target);
  if (!target) return;
  // The target is set here, so entries without a watched entity cannot match and run twice.
  for (const Entry& entry : entries)
    if (entry.watched == target) (*entry.callback)(world, data, target);
}

}  // namespace app_framework::ecs
