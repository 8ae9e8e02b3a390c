#pragma once

// The element handles of one SceneModel, made once on first use and kept by the
// model, so that every list and lookup hands out the same objects.

#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

/// Views of lists owned by the model: valid while the model object lives.
struct ElementLists {
  const std::vector<pybind11::object>& floating_bases;
  const std::vector<pybind11::object>& bodies;
  const std::vector<pybind11::object>& joints;
  const std::vector<pybind11::object>& keyframes;
};

/// The handles of the `SceneModel` object `model` (made on the first call for it).
ElementLists element_lists(const pybind11::object& model);

/// A new Python list holding `handles` (the model's own objects, not copies).
inline pybind11::list handle_list(const std::vector<pybind11::object>& handles) {
  pybind11::list list;
  for (const pybind11::object& handle : handles) list.append(handle);
  return list;
}

}  // namespace tarvensim_python::elements
