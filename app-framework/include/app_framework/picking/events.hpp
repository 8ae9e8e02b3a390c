#pragma once

// Pointer events, each aimed at the entity it concerns: triggered on that entity (for
// observers) and written as a message. Per pointer and frame they come in this order:
// Out for what it left, Over for what it entered, then Press, Release and Click in the
// order of the pointer's button changes. A Click is a Release over the entity the same
// button was pressed on. The envelope carries the hit that caused the event.

#include "app_framework/ecs/entity.hpp"
#include "app_framework/picking/hit.hpp"
#include "app_framework/picking/pointer.hpp"

namespace app_framework::picking {

template <class E>
struct Pointer {
  ecs::Entity target;
  PointerId pointer_id;
  Location pointer_location;
  HitData hit;
  E event;
};

struct Over {};
struct Out {};
struct Press {
  PointerButton button = PointerButton::Primary;
};
struct Release {
  PointerButton button = PointerButton::Primary;
};
struct Click {
  PointerButton button = PointerButton::Primary;
};

}  // namespace app_framework::picking
