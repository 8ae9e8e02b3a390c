/*
 * Maps a PointerButton to the matching flag in PointerPress, for reading and writing. A value
 * outside the three cases reads as not pressed and is ignored by set.
 */
#include "app_framework/picking/pointer.hpp"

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

}  // namespace app_framework::picking
