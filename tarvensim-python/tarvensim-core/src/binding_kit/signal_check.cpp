#include "binding_kit/signal_check.hpp"

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

bool signal_raised() {
  const py::gil_scoped_acquire locked;
  return PyErr_CheckSignals() != 0;
}

void throw_signal_exception() {
  if (PyErr_Occurred() != nullptr) throw py::error_already_set();
}

}  // namespace tarvensim_python::binding_kit
