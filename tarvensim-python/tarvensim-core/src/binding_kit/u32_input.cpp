#include "binding_kit/u32_input.hpp"

#include "binding_kit/conversion_error.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

py::array_t<std::uint32_t> u32_input(py::handle value, std::string_view name) {
  // Identity with the native descriptor also refuses byte-swapped uint32, whose
  // memory would read as other numbers.
  if (!py::isinstance<py::array>(value) ||
      !py::reinterpret_borrow<py::array>(value).dtype().is(py::dtype::of<std::uint32_t>())) {
    throw_expected(value, "a numpy.ndarray of uint32", name);
  }
  return py::reinterpret_borrow<py::array_t<std::uint32_t>>(value);
}

U32Values u32_values(const py::array_t<std::uint32_t>& array) {
  // Converting raises (MemoryError) instead of clearing the error as ensure() would.
  const py::array_t<std::uint32_t, py::array::c_style> ordered(array);
  return {py::reinterpret_borrow<py::array_t<std::uint32_t>>(ordered)};
}

}  // namespace tarvensim_python::binding_kit
