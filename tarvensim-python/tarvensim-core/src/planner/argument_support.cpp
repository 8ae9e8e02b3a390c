#include "planner/argument_support.hpp"

#include "binding_kit/conversion_error.hpp"

namespace py = pybind11;

namespace tarvensim_python::planner {

namespace {

float to_f32(py::handle value) {
  const double converted = PyFloat_AsDouble(value.ptr());
  if (converted == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  return static_cast<float>(converted);
}

}  // namespace

float extract_f32(py::handle value, std::string_view name) {
  return binding_kit::with_argument_name(name, [&] { return to_f32(value); });
}

std::vector<float> extract_f32_list(py::handle value, std::string_view name) {
  return binding_kit::with_argument_name(name, [&] {
    if (PyUnicode_Check(value.ptr()) || !PySequence_Check(value.ptr())) {
      binding_kit::throw_expected(value, "a sequence of float");
    }
    std::vector<float> out;
    for (py::handle item : py::iter(value)) out.push_back(to_f32(item));
    return out;
  });
}

py::array_t<float> float32_array(py::handle value, std::string_view name) {
  if (py::isinstance<py::array>(value)) {
    auto array = py::reinterpret_borrow<py::array>(value);
    const int flags = py::detail::array_proxy(array.ptr())->flags;
    const bool contiguous = (flags & py::detail::npy_api::NPY_ARRAY_C_CONTIGUOUS_) != 0 ||
                            (flags & py::detail::npy_api::NPY_ARRAY_F_CONTIGUOUS_) != 0;
    if (!contiguous) raise(PyExc_TypeError, "The given array is not contiguous");
    if (array.dtype().is(py::dtype::of<float>())) return py::reinterpret_borrow<py::array_t<float>>(value);
  }
  return binding_kit::with_argument_name(name, [&] {
    return py::array_t<float>(py::module_::import("numpy").attr("asarray")(value, "float32"));
  });
}

void raise(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

}  // namespace tarvensim_python::planner
