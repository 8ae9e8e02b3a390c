#pragma once

// The allocator of entity slots: free slots are reused with their generation raised.

#include <cstdint>
#include <vector>

#include "app_framework/ecs/entity.hpp"

namespace app_framework::ecs {

class Entities {
public:
  Entity allocate();
  /// Frees `entity`'s slot; false when it is not alive.
  bool free(Entity entity);
  bool contains(Entity entity) const;
  std::size_t count() const { return generations_.size() - free_.size(); }
  /// Every live entity, by slot index.
  std::vector<Entity> alive() const;

private:
  std::vector<std::uint32_t> generations_;
  std::vector<bool> live_;
  std::vector<std::uint32_t> free_;
};

}  // namespace app_framework::ecs
