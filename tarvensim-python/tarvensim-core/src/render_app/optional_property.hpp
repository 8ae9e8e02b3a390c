#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::render_app {

/// Adds a property `name` to `cls` with the parts given (None for a missing getter or
/// setter, so that reading or writing it raises AttributeError) whose deletion raises
/// AttributeError "can't delete attribute".
void def_property(pybind11::handle cls, const char* name, pybind11::object getter, pybind11::object setter,
                  const char* doc);

}  // namespace tarvensim_python::render_app
