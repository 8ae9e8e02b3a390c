#pragma once

// The exception classes of `tarvensim.render` and the conversion of the render client's
// errors into them.

#include <string>

#include <pybind11/pybind11.h>

#include "binding_kit/exception_type.hpp"

#include "tarven_render/client/render_error.hpp"

namespace tarvensim_python::render_app {

/// The class objects, made once per process on first use; a class that cannot be
/// made faults with "Failed to initialize new exception type.".
pybind11::handle render_error();
pybind11::handle render_closed_error();
pybind11::handle invalid_argument_error();
pybind11::handle invalid_file_error();
pybind11::handle other_render_error();

using binding_kit::raise;

/// RenderClosedError "Render app is closed".
[[noreturn]] void raise_closed();

/// The Python exception of a client error:
///   Closed → RenderClosedError "Render app is closed"; InvalidArgument →
///   InvalidArgumentError "Invalid argument"; InvalidFile → InvalidFileError "Invalid
///   file"; Other → OtherRenderError "Unknown error:{text}"; Capture →
///   OtherRenderError "Capture error:{receive failure}".
[[noreturn]] void raise_client_error(const tarven_render::client::RenderError& error);

/// Adds the five classes to `module` under their names, base class first.
void add_errors(pybind11::module_& module);

}  // namespace tarvensim_python::render_app
