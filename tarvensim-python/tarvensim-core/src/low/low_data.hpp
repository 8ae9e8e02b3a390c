#pragma once

// The Python class `LowData` of `tarvensim.low`: the low-level view of the worlds
// of a SceneData. One is made by the SceneData constructor; every sub-view of that
// data hands out the same object, which refers to the outermost SceneData.

#include <pybind11/pybind11.h>

#include "data/scene_data.hpp"

namespace tarvensim_python::low {

struct PyLowData {
  /// The SceneData object the constructor made this for (kept alive by it).
  pybind11::object data;
};

/// Adds the class `LowData` (no Python constructor) to `module`.
void add_low_data(pybind11::module_& module);

/// The members of `LowData`: DoF position and velocity arrays, their raw writers,
/// contacts and constraint counts.
void add_low_data_members(pybind11::class_<PyLowData>& cls);

/// Gives `SceneData` its `low` property and makes its constructor attach a new
/// `LowData` to each constructed object. Call right after the constructor is defined.
void add_scene_data_low(pybind11::class_<data::PySceneData>& cls);

}  // namespace tarvensim_python::low
