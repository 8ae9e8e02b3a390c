#include "binding_kit/numpy_layout.hpp"

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

/// NumPy's table of C functions, imported once per extension module that calls here.
void require_numpy_api() {
  if (PyArray_API == nullptr && _import_array() < 0) throw py::error_already_set();
}

}  // namespace

bool is_aligned(const py::array& array) {
  return (array.flags() & NPY_ARRAY_ALIGNED) != 0;
}

py::array c_order_array(const py::array& array, const py::dtype& dtype) {
  require_numpy_api();
  constexpr int flags = NPY_ARRAY_ENSUREARRAY | NPY_ARRAY_FORCECAST | NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED;
  // PyArray_FromAny takes over the reference to the descriptor.
  auto* descriptor = reinterpret_cast<PyArray_Descr*>(py::dtype(dtype).release().ptr());
  PyObject* converted = PyArray_FromAny(array.ptr(), descriptor, 0, 0, flags, nullptr);
  if (converted == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::array>(converted);
}

}  // namespace tarvensim_python::binding_kit
