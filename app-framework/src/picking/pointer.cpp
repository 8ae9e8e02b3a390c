#include "app_framework/picking/pointer.hpp"

#include "app_framework/picking/hover.hpp"

namespace app_framework::picking {

bool PointerPress::is_pressed(PointerButton button) const {
  switch (button) {
    case PointerButton::Primary: return primary;
    case PointerButton::Secondary: return secondary;
    case PointerButton::Middle: return middle;
  }
  return false;
}

void PointerPress::set(PointerButton button, bool down) {
  switch (button) {
    case PointerButton::Primary: primary = down; break;
    case PointerButton::Secondary: secondary = down; break;
    case PointerButton::Middle: middle = down; break;
  }
}

bool HoverMap::hovers(ecs::Entity entity) const {
  for (const auto& [pointer, entities] : pointers)
    if (entities.contains(entity)) return true;
  return false;
}

}  // namespace app_framework::picking
