#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// Adds `Fault` to `module`: a subclass of BaseException (a broken invariant is not
/// an ordinary error to catch with `except Exception`) whose argument is the
/// fault's message, and turns every escaping tarven_utils::Fault into it.
void register_fault(pybind11::module_& module);

}  // namespace tarvensim_python::binding_kit
