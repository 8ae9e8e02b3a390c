#pragma once

// The Python class `LowData` of `tarvensim.low`: the low-level view of the worlds
// of a SceneData. Made on first use; every sub-view of that data hands out the same
// object while it lives, which refers to the outermost SceneData (and keeps it alive,
// not the other way round).

#include <pybind11/pybind11.h>

#include "binding_kit/recorded_class.hpp"
#include "data/scene_data.hpp"

namespace tarvensim_python::low {

struct PyLowData {
  /// The outermost SceneData object of the views this was made for (kept alive by it).
  pybind11::object data;
};

/// Adds the class `LowData` (no Python constructor) to `module`.
void add_low_data(pybind11::module_& module);

/// The members of `LowData`: DoF position and velocity arrays, their raw writers,
/// contacts and constraint counts.
void add_low_data_members(binding_kit::class_<PyLowData>& cls);

/// Gives `SceneData` its `low` property.
void add_scene_data_low(binding_kit::class_<data::PySceneData>& cls);

}  // namespace tarvensim_python::low
