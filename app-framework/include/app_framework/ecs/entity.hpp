#pragma once

// An entity: a slot index and the generation of that slot. A despawned entity's slot
// is reused with the next generation, so an old handle never names the new entity.

#include <compare>
#include <cstdint>
#include <string>

namespace app_framework::ecs {

struct Entity {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  friend constexpr auto operator<=>(const Entity&, const Entity&) = default;
};

/// Display form "<index>v<generation>", e.g. "3v1".
std::string to_string(Entity entity);

}  // namespace app_framework::ecs
