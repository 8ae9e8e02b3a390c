#include "binding_kit/arguments.hpp"

#include <string>

#include "binding_kit/conversion_error.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

/// Converts an object with __index__ to size_t, raising Python's own errors.
std::size_t to_usize(py::handle value) {
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  const unsigned long long n = PyLong_AsUnsignedLongLong(index.ptr());
  if (n == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw py::error_already_set();
  return static_cast<std::size_t>(n);
}

std::vector<std::size_t> to_usize_list(py::handle value) {
  if (PyUnicode_Check(value.ptr())) throw_type_error("Can't extract `str` to `Vec`");
  if (!PySequence_Check(value.ptr())) throw_cannot_convert(value, "Sequence");
  std::vector<std::size_t> out;
  for (py::handle item : py::iter(value)) out.push_back(to_usize(item));
  return out;
}

}  // namespace

std::size_t extract_usize(py::handle value, std::string_view name) {
  return with_argument_name(name, [&] { return to_usize(value); });
}

std::optional<std::size_t> extract_optional_usize(py::handle value, std::string_view name) {
  if (value.is_none()) return std::nullopt;
  return extract_usize(value, name);
}

std::vector<std::size_t> extract_usize_list(py::handle value, std::string_view name) {
  return with_argument_name(name, [&] { return to_usize_list(value); });
}

std::optional<std::vector<std::size_t>> extract_optional_usize_list(py::handle value,
                                                                     std::string_view name) {
  if (value.is_none()) return std::nullopt;
  return extract_usize_list(value, name);
}

bool extract_bool(py::handle value, std::string_view name) {
  if (!PyBool_Check(value.ptr())) {
    with_argument_name(name, [&] { throw_cannot_convert(value, "PyBool"); });
  }
  return value.ptr() == Py_True;
}

std::string extract_str(py::handle value, std::string_view name) {
  if (!PyUnicode_Check(value.ptr())) {
    with_argument_name(name, [&] { throw_cannot_convert(value, "PyString"); });
  }
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
  if (text == nullptr) throw py::error_already_set();
  return std::string(text, static_cast<std::size_t>(size));
}

}  // namespace tarvensim_python::binding_kit
