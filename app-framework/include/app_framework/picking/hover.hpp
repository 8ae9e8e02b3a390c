#pragma once

// What each pointer hovers this frame (and did last frame), and each entity's state of
// interaction. The nearest hit wins: a pointer hovers at most one entity, the nearest
// one through the camera of the highest order that hits anything.

#include <map>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/picking/hit.hpp"
#include "app_framework/picking/pointer.hpp"

namespace app_framework::picking {

struct HoverMap {
  std::map<PointerId, std::map<ecs::Entity, HitData>> pointers;
};

/// Last frame's HoverMap.
struct PreviousHoverMap {
  HoverMap map;
};

/// Put on every entity a pointer hovers, and kept up to date after that: Pressed while
/// a pointer over it holds a button down, Hovered while one is over it, else None.
enum class PickingInteraction { None, Hovered, Pressed };

}  // namespace app_framework::picking
