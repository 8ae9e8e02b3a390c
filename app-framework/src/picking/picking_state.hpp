#pragma once

// What the pointer events remember between frames.

#include <cstddef>
#include <map>
#include <set>
#include <utility>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/picking/pointer.hpp"

namespace app_framework::picking {

struct PointerEventState {
  /// The pointer-input reader's place.
  std::size_t input_cursor = 0;
  /// Where each pointer was last seen; events of a pointer that left every window carry it.
  std::map<PointerId, Location> last_location;
  /// What each pointer's button went down on, until it comes up.
  std::map<std::pair<PointerId, PointerButton>, std::set<ecs::Entity>> pressed_on;
};

}  // namespace app_framework::picking
