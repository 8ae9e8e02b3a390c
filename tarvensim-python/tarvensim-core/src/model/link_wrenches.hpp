#pragma once

// The external force and torque that a program applies to a link of the Python
// class `Link` for the next step.

#include <pybind11/pybind11.h>

#include "binding_kit/recorded_class.hpp"
#include "model/link.hpp"

namespace tarvensim_python::model {

/// Adds `add_external_force` and `add_external_torque` to the class `Link`.
void add_link_wrenches(binding_kit::class_<PyLink>& cls);

}  // namespace tarvensim_python::model
