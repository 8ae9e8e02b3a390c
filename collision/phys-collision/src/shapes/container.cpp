/*
 * Maps 64-bit keys to uniquely owned shape sets; copying clones every set, so copies share none.
 */
#include "phys_collision/shapes/container.hpp"

namespace phys_collision::shapes::container {

ShapeContainer::ShapeContainer(const ShapeContainer& other) {
  for (const auto& [key, set] : other.sets_) sets_.emplace(key, set->clone_box());
}

ShapeContainer& ShapeContainer::operator=(const ShapeContainer& other) {
  // Cloning finishes in a temporary first, so a throwing clone leaves this container unchanged.
  if (this != &other) *this = ShapeContainer(other);
  return *this;
}

// Returns null for an unknown key; the container keeps ownership.
const ShapeSetTrait* ShapeContainer::get(std::uint64_t key) const {
  const auto found = sets_.find(key);
  return found == sets_.end() ? nullptr : found->second.get();
}

void ShapeContainer::insert_set(std::uint64_t key, std::unique_ptr<ShapeSetTrait> set) {
  sets_.insert_or_assign(key, std::move(set));
}

}  // namespace phys_collision::shapes::container
