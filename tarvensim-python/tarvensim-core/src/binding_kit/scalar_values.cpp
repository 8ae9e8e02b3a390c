#include "binding_kit/scalar_values.hpp"

#include <string>

#include "binding_kit/conversion_error.hpp"
#include "binding_kit/numpy_conversion.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

py::array_t<float> float32_any_strides(py::handle value, std::string_view name) {
  if (py::isinstance<py::array>(value) && py::reinterpret_borrow<py::array>(value).dtype().is(py::dtype::of<float>())) {
    return py::reinterpret_borrow<py::array_t<float>>(value);
  }
  return converted_float32(value, name);
}

void require_contiguous(const py::array& array) {
  const int flags = py::detail::array_proxy(array.ptr())->flags;
  const bool contiguous = (flags & (py::detail::npy_api::NPY_ARRAY_C_CONTIGUOUS_ |
                                    py::detail::npy_api::NPY_ARRAY_F_CONTIGUOUS_)) != 0;
  if (!contiguous) throw_type_error("The given array is not contiguous");
}

}  // namespace tarvensim_python::binding_kit
