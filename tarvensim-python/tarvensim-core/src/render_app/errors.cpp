/*
 * Creates the render exception classes on demand and turns client errors into thrown Python
 * exceptions. The four specific classes derive from RenderError, so Python code can catch them all
 * through the base. raise_client_error picks the class from the error's variant, and add_errors
 * publishes the same class objects in the module.
 */
#include "render_app/errors.hpp"

#include <variant>

#include "binding_kit/signal_check.hpp"
#include "tarven_utils/channel/channel_errors.hpp"
#include "tarven_utils/fault.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {

using binding_kit::new_exception_type;

py::handle render_error() {
  // A function-local static is initialised once, on the first call, and later calls return the
  // same class. py::handle does not count references, so no destructor touches Python at process
  // exit.
  static const py::handle type =
      new_exception_type("tarvensim.render.RenderError", "Base class for all render errors", PyExc_Exception);
  return type;
}

py::handle render_closed_error() {
  // Asking for the base here creates it first if needed, so the accessors may be called in any
  // order.
  static const py::handle type = new_exception_type("tarvensim.render.RenderClosedError",
                                                    "Raise when the render app is closed", render_error().ptr());
  return type;
}

py::handle invalid_argument_error() {
  static const py::handle type = new_exception_type(
      "tarvensim.render.InvalidArgumentError", " Raise when the given arguments are invalid", render_error().ptr());
  return type;
}

py::handle invalid_file_error() {
  static const py::handle type = new_exception_type("tarvensim.render.InvalidFileError",
                                                    "Raise when a file to be loaded is invalid", render_error().ptr());
  return type;
}

py::handle other_render_error() {
  static const py::handle type =
      new_exception_type("tarvensim.render.OtherRenderError", "Other render errors", render_error().ptr());
  return type;
}

void raise_closed() { raise(render_closed_error(), "Render app is closed"); }

void raise_client_error(const tarven_render::client::RenderError& error) {
  using tarven_render::client::RenderError;
  // The branch is chosen at compile time for each alternative, and each one ends by throwing.
  std::visit(
      [](const auto& variant) {
        using V = std::decay_t<decltype(variant)>;
        if constexpr (std::is_same_v<V, RenderError::Closed>) {
          raise_closed();
        } else if constexpr (std::is_same_v<V, RenderError::InvalidArgument>) {
          raise(invalid_argument_error(), "Invalid argument");
        } else if constexpr (std::is_same_v<V, RenderError::InvalidFile>) {
          raise(invalid_file_error(), "Invalid file");
        } else if constexpr (std::is_same_v<V, RenderError::Other>) {
          raise(other_render_error(), "Unknown error:" + variant.message);
        } else if constexpr (std::is_same_v<V, RenderError::Interrupted>) {
          // The signal handler that gave the wait up left its exception (KeyboardInterrupt).
          binding_kit::throw_signal_exception();
          // Reached only if the call above returns without throwing; the interruption then still
          // surfaces as KeyboardInterrupt.
          PyErr_SetNone(PyExc_KeyboardInterrupt);
          throw py::error_already_set();
        } else {
          // Takes whichever alternative is not named above, so it must have an `error` member that
          // the channel's message function accepts.
          raise(other_render_error(), "Capture error:" + std::string(tarven_utils::channel::message(variant.error)));
        }
      },
      error.value);
  // Control cannot get here after the visit; the call backs the function's promise not to return.
  tarven_utils::fault("unreachable render error");
}

void add_errors(py::module_& module) {
  module.add_object("RenderError", render_error());
  module.add_object("RenderClosedError", render_closed_error());
  module.add_object("InvalidArgumentError", invalid_argument_error());
  module.add_object("InvalidFileError", invalid_file_error());
  module.add_object("OtherRenderError", other_render_error());
}

}  // namespace tarvensim_python::render_app
