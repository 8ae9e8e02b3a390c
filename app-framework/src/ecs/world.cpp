/*
 * Implements entity removal and the ageing of removal records for the world. A despawn announces
 * the removal to observers first, and only then touches the storages.
 */
#include "app_framework/ecs/world.hpp"

#include <fmt/format.h>

#include "tarven_log/log.hpp"

namespace app_framework::ecs {

bool World::despawn(Entity entity) {
  if (!is_alive(entity)) {
    TARVEN_LOG_WARN("app_framework::ecs::world", "{}", missing_entity_text("despawn", entity));
    return false;
  }
  // Observers may add storages while they run: walk a list taken first.
  std::vector<ErasedSparseSet*> holding;
  for (auto& [type, set] : components_)
    if (set->contains(entity)) holding.push_back(set.get());
  // Components are still in place while observers run, so they can be read; the second check
  // covers one that an observer has already removed.
  for (ErasedSparseSet* set : holding)
    if (set->contains(entity)) set->announce_removal(observers_, *this, entity);
  for (auto& [type, set] : components_) set->remove(entity, change_tick_);
  observers_.forget(entity);
  entities_.free(entity);
  return true;
}

void World::clear_trackers() {
  // Passes the tick of the previous call, so removals recorded since then last until the next one.
  for (auto& [type, set] : components_) set->forget_removals_until(trackers_cleared_at_);
  trackers_cleared_at_ = change_tick_;
}

std::string World::missing_entity_text(std::string_view action, Entity entity) {
  return fmt::format("Could not {} entity {} because it does not exist in this World.", action, to_string(entity));
}

}  // namespace app_framework::ecs
