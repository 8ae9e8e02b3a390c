#pragma once

// The Python class `Input`: what the last sync of a render app brought back of the
// keyboard, the mouse and the user controls. One per app, refreshed by every
// successful sync and unchanged between two.

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include <pybind11/pybind11.h>

#include "tarven_render/input/input.hpp"

namespace tarvensim_python::render_app {

struct PyInput {
  std::set<std::string> keys_just_pressed;
  std::set<std::string> mouse_just_pressed;
  std::set<std::string> keys_pressed;
  std::set<std::uint64_t> ctrl_clicked;
  /// Origin x, y, z, then direction x, y, z; zeros when the last sync brought no ray.
  std::array<float, 6> mouse_ray{};

  /// Replaces the snapshot with the client's input state.
  void refresh(const tarven_render::input::Input& state);
};

/// The name a key is stored under: digits, letters (lower case), "=", "-", "enter",
/// "space", the arrows "down", "left", "right", "up", "esc", "f1" to "f12"; every
/// other key "null".
std::string keycode_to_str(app_framework::input::KeyCode key);

/// Adds `Input`.
void add_input(pybind11::module_& module);

}  // namespace tarvensim_python::render_app
