#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

/// The handle through which a program places a mocap body: its SceneModel and its Body.
struct PyMocap {
  pybind11::object model;
  pybind11::object body;
};

/// Adds the class `Mocap`.
void add_mocap(pybind11::module_& module);

}  // namespace tarvensim_python::elements
