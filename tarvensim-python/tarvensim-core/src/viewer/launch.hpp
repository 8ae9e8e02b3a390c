#pragma once

// `tarvensim.viewer.launch`: the interactive viewer on the calling thread.

#include <pybind11/pybind11.h>

namespace tarvensim_python::viewer {

/// Opens the viewer with a copy of `model`'s compiled model (a SceneModel, or None) and
/// of the one world `data` selects (a SceneData of that model, or None; ignored without
/// a model), started playing with `play`; returns once its window is closed. A
/// `callback` other than None is refused, as the viewer runs no Python code.
void launch(pybind11::handle model, pybind11::handle data, pybind11::handle callback, pybind11::handle play);

/// Adds `launch` to `module`.
void add_launch(pybind11::module_& module);

}  // namespace tarvensim_python::viewer
