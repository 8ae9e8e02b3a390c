/*
 * Turns Python lookup keys into the names and indices that the header's lookup templates work on.
 * Strings from all three other functions end in name_text, so text with no UTF-8 form raises the
 * same KeyError whether it came as a key, a single name or a list item. Failures leave as
 * error_already_set with the Python error already set.
 */
#include "binding_kit/element_key.hpp"

#include <limits>
#include <string>

#include <fmt/format.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/unsigned_index.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

std::string name_text(py::handle key) {
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(key.ptr(), &size);
  if (text == nullptr) {
    // Only the encoding failure turns into a KeyError; another error, such as MemoryError, passes
    // on unchanged.
    if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) throw py::error_already_set();
    PyErr_Clear();
    PyErr_SetObject(PyExc_KeyError, key.ptr());
    throw py::error_already_set();
  }
  // The explicit size keeps a NUL inside the name, where a C-string copy would stop.
  return std::string(text, static_cast<std::size_t>(size));
}

std::string extract_name(py::handle value, std::string_view argument) {
  if (!PyUnicode_Check(value.ptr())) throw_expected(value, "str", argument);
  return name_text(value);
}

std::vector<std::string> extract_name_list(py::handle value, std::string_view argument) {
  std::vector<std::string> names;
  for (const py::object& item : extract_sequence_items(value, argument, "list[str]")) {
    // The size before the push is the item's own position, so a bad third item is reported as
    // "[2]".
    names.push_back(extract_name(item, fmt::format("{}[{}]", argument, names.size())));
  }
  return names;
}

ElementKey element_key(py::handle key, std::string_view name) {
  if (PyUnicode_Check(key.ptr())) return name_text(key);
  // A bool is an int to Python, but get_actuator(True) names no element.
  if (PyBool_Check(key.ptr()) || !PyIndex_Check(key.ptr())) throw_expected(key, "str or int", name);
  if (const auto index = unsigned_index(key)) return *index;
  const py::int_ integer = py::reinterpret_steal<py::int_>(PyNumber_Index(key.ptr()));
  if (!integer) throw py::error_already_set();
  if (integer < py::int_(0)) {
    const std::string value_text = py::str(py::handle(integer));
    PyErr_SetString(PyExc_IndexError, fmt::format("{} must be >= 0, got {}", name, value_text).c_str());
    throw py::error_already_set();
  }
  // Past every machine-size index: it names no element.
  return std::numeric_limits<std::size_t>::max();
}

}  // namespace tarvensim_python::binding_kit
