#include "binding_kit/path_error.hpp"

#include <fmt/core.h>

#include "binding_kit/conversion_error.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

std::string exception_text(py::error_already_set& error) {
  std::string name = "<failed to extract type name>";
  try {
    name = py::str(error.type().attr("__qualname__"));
  } catch (py::error_already_set&) {
  }
  std::string message = "<exception str() failed>";
  try {
    message = py::str(error.value());
  } catch (py::error_already_set&) {
  }
  return fmt::format("{}: {}", name, message);
}

void py_path_type_error(std::string_view path, py::error_already_set& cause) {
  throw_type_error(fmt::format("{}: {}", path, exception_text(cause)));
}

void py_path_type_error(std::string_view path, std::string_view cause) {
  throw_type_error(fmt::format("{}: {}", path, cause));
}

}  // namespace tarvensim_python::binding_kit
