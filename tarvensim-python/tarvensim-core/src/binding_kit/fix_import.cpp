/*
 * Builds submodules and makes them importable by dotted name. add_submodule creates and fills the
 * module, attaches it to its parent and lets fix_import enter it into sys.modules; Python errors
 * propagate up to that last step, where a failure faults instead.
 */
#include "binding_kit/fix_import.hpp"

#include <string>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

std::string short_name(const py::module_& submodule) {
  const std::string name = py::str(submodule.attr("__name__"));
  // "tarvensim.low" gives "low"; a name without a dot is used whole.
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

}  // namespace

void fix_import(const py::module_& submodule, std::string_view parent_name) {
  const std::string dotted = fmt::format("{}.{}", parent_name, short_name(submodule));
  PyObject* modules = PyImport_GetModuleDict();
  if (PyDict_SetItemString(modules, dotted.c_str(), submodule.ptr()) == 0) return;
  PyErr_Print();
  // The reference is borrowed, so it is not released here, and sys.stderr may be missing or None.
  if (PyObject* err = PySys_GetObject("stderr"); err != nullptr && err != Py_None) {
    if (PyObject* flushed = PyObject_CallMethod(err, "flush", nullptr)) {
      Py_DECREF(flushed);
    } else {
      // A failed flush is dropped so that the fault below is still reached.
      PyErr_Clear();
    }
  }
  tarven_utils::fault(fmt::format("import sys; sys.modules['{}'] = submodule", dotted));
}

py::module_ add_submodule(py::module_& parent, const char* name, const char* doc, void (*fill)(py::module_&)) {
  const std::string dotted = fmt::format("{}.{}", kParentName, name);
  auto submodule = py::reinterpret_steal<py::module_>(PyModule_New(dotted.c_str()));
  if (!submodule) throw py::error_already_set();
  submodule.attr("__doc__") = doc;
  fill(submodule);
  parent.add_object(name, submodule);
  fix_import(submodule, kParentName);
  return submodule;
}

}  // namespace tarvensim_python::binding_kit
