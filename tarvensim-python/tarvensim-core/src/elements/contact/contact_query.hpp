#pragma once

// The Python class `ContactQuery`: the contacts of the last step in the worlds of
// one SceneData, asked in terms of the model's geometries.

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

struct PyContactQuery {
  pybind11::object model;
  pybind11::object data;
};

/// Adds `ContactQuery` and `SceneModel.get_contact_query`.
void add_contact_query(pybind11::module_& module);

}  // namespace tarvensim_python::elements
