#pragma once

// The external force and torque that a program applies to a link of the Python
// class `Link` for the next step.

#include <pybind11/pybind11.h>

#include "model/link.hpp"

namespace tarvensim_python::model {

/// Adds `add_external_force` and `add_external_torque` to the class `Link`.
void add_link_wrenches(pybind11::class_<PyLink>& cls);

}  // namespace tarvensim_python::model
