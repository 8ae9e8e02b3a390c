#include "binding_kit/unknown_name.hpp"

#include <optional>

#include <fmt/format.h>

#include "binding_kit/closest_name.hpp"
#include "tarven_utils/fault.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

/// A class derived from `base` and KeyError that shows its message as given.
py::handle name_error_type(const char* qualified, const char* doc, PyObject* base) {
  const py::tuple bases = py::make_tuple(py::handle(base), py::handle(PyExc_KeyError));
  py::dict members;
  // KeyError's own text is the repr of its argument; the lookup's text is a sentence.
  members["__str__"] = py::handle(PyExc_BaseException).attr("__str__");
  PyObject* type = PyErr_NewExceptionWithDoc(qualified, doc, bases.ptr(), members.ptr());
  if (type == nullptr) {
    PyErr_Clear();
    tarven_utils::fault("Failed to initialize new exception type.");
  }
  return type;
}

py::handle name_index_error() {
  static const py::handle type = name_error_type(
      "tarvensim.NameIndexError", "A name no element has, where the lookup answers with IndexError; also a KeyError.",
      PyExc_IndexError);
  return type;
}

py::handle name_value_error() {
  static const py::handle type = name_error_type(
      "tarvensim.NameValueError", "A name no element has, where the lookup answers with ValueError; also a KeyError.",
      PyExc_ValueError);
  return type;
}

}  // namespace

py::handle unknown_name_type(PyObject* base) {
  if (base == PyExc_IndexError) return name_index_error();
  if (base == PyExc_ValueError) return name_value_error();
  return base;
}

void raise_unknown_name(PyObject* base, const std::string& message, std::string_view name,
                        std::span<const std::string> candidates) {
  const py::handle type = unknown_name_type(base);
  py::object error = type(message);
  if (const std::optional<std::string> close = closest_name(name, candidates)) {
    error.attr("add_note")(fmt::format("did you mean '{}'?", *close));
  }
  PyErr_SetObject(type.ptr(), error.ptr());
  throw py::error_already_set();
}

void add_unknown_name_types(py::module_& module) {
  module.add_object("NameIndexError", name_index_error());
  module.add_object("NameValueError", name_value_error());
}

}  // namespace tarvensim_python::binding_kit
