#pragma once

// The module's own exception classes: made once per process on first use, and raised
// with a message.

#include <string>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// A new exception class `qualified` ("package.module.Name") with `doc`, derived from
/// `base`; a failure to make it faults with "Failed to initialize new exception type.".
pybind11::handle new_exception_type(const char* qualified, const char* doc, PyObject* base);

/// Raises `type` with `message`.
[[noreturn]] void raise(pybind11::handle type, const std::string& message);

}  // namespace tarvensim_python::binding_kit
