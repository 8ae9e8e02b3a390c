#pragma once

#include <string_view>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// Adds `Fault` to `module`: a subclass of BaseException (a broken invariant is not
/// an ordinary error to catch with `except Exception`) whose argument is the
/// fault's message, and turns every escaping tarven_utils::Fault into it.
///
/// A C++ exception whose message is not UTF-8 (a path of the file system's bytes in
/// it) keeps its text as os.fsdecode reads such a path, each undecodable byte an
/// escape (b'\xff' as '\udcff'), instead of becoming an empty message.
void register_fault(pybind11::module_& module);

/// Sets the Python error `type` with `message`, decoded as os.fsdecode decodes.
void set_error_text(PyObject* type, std::string_view message);

}  // namespace tarvensim_python::binding_kit
