#pragma once

// The Python callables behind a render app's user controls, by control id. `sync` runs
// them for the clicks and toggle changes the service reported.

#include <cstdint>
#include <map>

#include <pybind11/pybind11.h>

#include "velkora_editor/inspector/inspector.hpp"

namespace tarvensim_python::render_app {

struct UiCallbacks {
  std::map<std::uint64_t, pybind11::object> click;
  std::map<std::uint64_t, pybind11::object> toggle;

  /// Calls the button's callable without arguments, its result dropped; an id without
  /// one logs "Click callback not found for ctrl_id: {}". A raised exception propagates.
  void invoke_click(std::uint64_t id) const;
  /// Calls the toggle's callable with its new value; an id without one logs "Toggle
  /// changed callback not found for ctrl_id: {}". A raised exception propagates.
  void invoke_toggle(std::uint64_t id, bool value) const;

  /// The clicks' callables, then the changed toggles', one after the other; the first
  /// exception raised ends the run and propagates.
  void run(velkora_editor::inspector::InspectorEvents events) const;

  /// Releases every callable.
  void clear();

  template <class F>
  void for_each_object(F&& f) {
    for (auto& [id, callback] : click) f(callback);
    for (auto& [id, callback] : toggle) f(callback);
  }
};

}  // namespace tarvensim_python::render_app
