#pragma once

// The members of the Python class `Link` beyond its model and index: the link's
// place in the kinematic tree, its model inertia and its world state per world.

#include <pybind11/pybind11.h>

#include "binding_kit/recorded_class.hpp"
#include "model/link.hpp"

namespace tarvensim_python::model {

/// Adds the structural properties and the batch getters to the class `Link`, and
/// refuses construction from Python (links are made by their SceneModel).
void add_link_members(binding_kit::class_<PyLink>& cls);

}  // namespace tarvensim_python::model
