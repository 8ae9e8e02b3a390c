/*
 * Hands out entity ids made of an index and a generation, and recycles freed indices. Freeing
 * raises the slot's generation, so an id kept from before the free stops matching in contains.
 */
#include "app_framework/ecs/entities.hpp"

namespace app_framework::ecs {

Entity Entities::allocate() {
  if (!free_.empty()) {
    const std::uint32_t index = free_.back();
    free_.pop_back();
    // The last index freed is the first reused: freeing {0, 1} makes the next allocation return
    // {0, 2}.
    live_[index] = true;
    return {index, generations_[index]};
  }
  generations_.push_back(1);
  live_.push_back(true);
  return {static_cast<std::uint32_t>(generations_.size() - 1), 1};
}

bool Entities::free(Entity entity) {
  if (!contains(entity)) return false;
  live_[entity.index] = false;
  ++generations_[entity.index];
  free_.push_back(entity.index);
  return true;
}

bool Entities::contains(Entity entity) const {
  return entity.index < generations_.size() && live_[entity.index] && generations_[entity.index] == entity.generation;
}

std::vector<Entity> Entities::alive() const {
  std::vector<Entity> out;
  out.reserve(count());
  for (std::uint32_t i = 0; i < generations_.size(); ++i)
    if (live_[i]) out.push_back({i, generations_[i]});
  return out;
}

}  // namespace app_framework::ecs
