#pragma once

// The exception classes of `tarvensim.viewer`.

#include <string>

#include <pybind11/pybind11.h>

#include "binding_kit/exception_type.hpp"

namespace tarvensim_python::viewer {

/// The class objects, made once per process on first use; a class that cannot be made
/// faults with "Failed to initialize new exception type.".
pybind11::handle viewer_error();
pybind11::handle viewer_launch_error();
pybind11::handle viewer_invalid_argument_error();

using binding_kit::raise;

/// Adds the three classes to `module` under their names, base class first.
void add_errors(pybind11::module_& module);

}  // namespace tarvensim_python::viewer
