#pragma once

// The element handles of one SceneModel, made once on first use so that every
// list and lookup hands out the same objects.

#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

struct ElementLists {
  std::vector<pybind11::object> floating_bases;
  std::vector<pybind11::object> bodies;
  std::vector<pybind11::object> joints;
  std::vector<pybind11::object> keyframes;
};

/// The handles of the `SceneModel` object `model` (made on the first call for it).
/// The handles keep their model alive, so the lists live as long as the process.
const ElementLists& element_lists(const pybind11::object& model);

}  // namespace tarvensim_python::elements
