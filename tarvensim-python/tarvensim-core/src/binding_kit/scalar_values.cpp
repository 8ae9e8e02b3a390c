#include "binding_kit/scalar_values.hpp"

#include <string>

#include "binding_kit/conversion_error.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

py::array_t<float> float32_any_strides(py::handle value, std::string_view name) {
  if (py::isinstance<py::array>(value) && py::reinterpret_borrow<py::array>(value).dtype().is(py::dtype::of<float>())) {
    return py::reinterpret_borrow<py::array_t<float>>(value);
  }
  return with_argument_name(name, [&] {
    py::module_ numpy = py::module_::import("numpy");
    try {
      py::object converted = numpy.attr("asarray")(value, py::arg("dtype") = numpy.attr("float32"));
      return py::reinterpret_borrow<py::array_t<float>>(converted);
    } catch (py::error_already_set& error) {
      // NumPy says ValueError for a ragged or non-numeric sequence; to the caller it
      // is a value of the wrong type.
      if (!error.matches(PyExc_ValueError)) throw;
      throw_type_error(std::string(py::str(error.value())));
    }
  });
}

void require_contiguous(const py::array& array) {
  const int flags = py::detail::array_proxy(array.ptr())->flags;
  const bool contiguous = (flags & (py::detail::npy_api::NPY_ARRAY_C_CONTIGUOUS_ |
                                    py::detail::npy_api::NPY_ARRAY_F_CONTIGUOUS_)) != 0;
  if (!contiguous) throw_type_error("The given array is not contiguous");
}

}  // namespace tarvensim_python::binding_kit
