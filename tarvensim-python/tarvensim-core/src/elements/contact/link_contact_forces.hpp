#pragma once

// SceneModel member that sums the reported contact wrenches acting on links.

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

/// Adds `get_link_net_contact_forces` to `SceneModel`.
void add_link_contact_forces(pybind11::module_& module);

}  // namespace tarvensim_python::elements
