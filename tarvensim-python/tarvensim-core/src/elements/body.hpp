#pragma once

#include <cstddef>

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

/// The handle of one body (a tree of links from a base link): its SceneModel, its
/// index and its FloatingBase handle (None when it has none).
struct PyBody {
  pybind11::object model;
  std::size_t index = 0;
  pybind11::object floatingbase;
};

/// Adds the class `Body`.
void add_body(pybind11::module_& module);

}  // namespace tarvensim_python::elements
