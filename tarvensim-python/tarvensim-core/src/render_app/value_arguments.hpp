#pragma once

// Plain values of the render classes' arguments: switches and real numbers, refused
// with TypeError naming the argument.

#include <pybind11/pybind11.h>

namespace tarvensim_python::render_app {

/// A Python bool or a NumPy bool scalar; anything else is TypeError
/// "{name}: expected bool, got {type}".
bool strict_bool(pybind11::handle value, const char* name);

/// Any real number (an object with __float__), narrowed to a 32-bit float; anything
/// else is TypeError "argument '{name}': must be real number, not {type}".
float real_value(pybind11::handle value, const char* name);

}  // namespace tarvensim_python::render_app
