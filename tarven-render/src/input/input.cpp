#include "tarven_render/input/input.hpp"

namespace tarven_render::input {

void Input::clear() {
  keyboard.clear();
  mouse.clear();
  mouse_ray.reset();
  ctrl_events.clear();
}

}  // namespace tarven_render::input
