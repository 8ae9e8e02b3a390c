#include "binding_kit/signal_check.hpp"

#include <pybind11/pybind11.h>

#include "binding_kit/interpreter_lock.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

bool signal_raised() {
  const TakenLock locked;
  return PyErr_CheckSignals() != 0;
}

bool runs_signal_handlers() { return _PyOS_IsMainThread() != 0; }

void throw_signal_exception() {
  if (PyErr_Occurred() != nullptr) throw py::error_already_set();
}

void throw_signal_exception(const std::string& message) {
  py::error_already_set raised;
  const py::object value = raised.value();
  if (Py_IS_TYPE(value.ptr(), reinterpret_cast<PyTypeObject*>(PyExc_KeyboardInterrupt)) &&
      py::len(value.attr("args")) == 0) {
    PyErr_SetString(PyExc_KeyboardInterrupt, message.c_str());
    throw py::error_already_set();
  }
  // Any other exception keeps its type and words; a note tells how far the call got.
  try {
    value.attr("add_note")(message);
  } catch (const py::error_already_set&) {
    // An exception that refuses notes goes on as it was raised.
  }
  throw raised;
}

}  // namespace tarvensim_python::binding_kit
