#include "binding_kit/u32_input.hpp"

#include <string>

#include <fmt/format.h>

#include "binding_kit/array_checks.hpp"
#include "binding_kit/conversion_error.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

py::array_t<std::uint32_t> u32_input(py::handle value) {
  const std::string type_text = py::str(py::type::handle_of(value));
  if (!py::isinstance<py::array>(value)) {
    throw_type_error(fmt::format("Expected a numpy array of u32. got {}", type_text));
  }
  const auto array = py::reinterpret_borrow<py::array>(value);
  // Identity with the native descriptor also refuses byte-swapped uint32, whose
  // memory would read as other numbers.
  if (!array.dtype().is(py::dtype::of<std::uint32_t>())) {
    throw_type_error(
        fmt::format("Expected a numpy array of u32. got {}[{}]", type_text, std::string(py::str(array.dtype()))));
  }
  return py::reinterpret_borrow<py::array_t<std::uint32_t>>(value);
}

std::span<const std::uint32_t> u32_values(const py::array_t<std::uint32_t>& array) {
  require_c_contiguous(array);
  return {array.data(), static_cast<std::size_t>(array.size())};
}

}  // namespace tarvensim_python::binding_kit
