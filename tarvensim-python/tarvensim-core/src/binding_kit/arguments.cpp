#include "binding_kit/arguments.hpp"

#include <limits>
#include <string_view>
#include <string>

#include <fmt/format.h>
#include <pybind11/numpy.h>

#include "binding_kit/conversion_error.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

[[noreturn]] void raise_overflow(const std::string& message) {
  PyErr_SetString(PyExc_OverflowError, message.c_str());
  throw py::error_already_set();
}

/// Converts an object with __index__ to size_t, raising Python's own errors except
/// for a bool, which is no count ("expected int, got bool"), and a value out of range:
/// OverflowError "{name} must be >= 0, got {value}" or "{name} must be < 2**64".
std::size_t to_usize(py::handle value, std::string_view name) {
  if (PyBool_Check(value.ptr())) throw_expected(value, "int");
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  if (const long long signed_value = PyLong_AsLongLong(index.ptr()); signed_value < 0) {
    if (signed_value == -1 && PyErr_Occurred()) PyErr_Clear();
    if (index < py::int_(0)) {
      raise_overflow(fmt::format("{} must be >= 0, got {}", name, py::str(index).cast<std::string>()));
    }
  }
  const unsigned long long n = PyLong_AsUnsignedLongLong(index.ptr());
  if (n == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
    PyErr_Clear();
    raise_overflow(fmt::format("{} must be < 2**64", name));
  }
  return static_cast<std::size_t>(n);
}

/// Refuses a str (which is a sequence of characters, never a list of values) and
/// anything that is not a sequence, as not being `expected`.
void require_sequence(py::handle value, std::string_view expected) {
  if (PyUnicode_Check(value.ptr()) || !PySequence_Check(value.ptr())) throw_expected(value, expected);
}

std::vector<std::size_t> to_usize_list(py::handle value, std::string_view name) {
  require_sequence(value, "list[int]");
  std::vector<std::size_t> out;
  for (py::handle item : py::iter(value)) out.push_back(to_usize(item, fmt::format("{}[{}]", name, out.size())));
  return out;
}

bool holds_bools(py::handle value) {
  if (py::isinstance<py::array>(value)) return py::reinterpret_borrow<py::array>(value).dtype().kind() == 'b';
  if (!PyList_Check(value.ptr()) && !PyTuple_Check(value.ptr())) return false;
  const py::object numpy_bool = py::module_::import("numpy").attr("bool_");
  for (py::handle item : py::iter(value)) {
    if (PyBool_Check(item.ptr()) || py::isinstance(item, numpy_bool)) return true;
  }
  return false;
}

}  // namespace

std::size_t extract_usize(py::handle value, std::string_view name) {
  return with_argument_name(name, [&] { return to_usize(value, name); });
}

std::optional<std::size_t> extract_optional_usize(py::handle value, std::string_view name) {
  if (value.is_none()) return std::nullopt;
  return extract_usize(value, name);
}

std::vector<std::size_t> extract_usize_list(py::handle value, std::string_view name) {
  return with_argument_name(name, [&] { return to_usize_list(value, name); });
}

std::vector<std::size_t> extract_index_list(py::handle value, std::string_view name, std::string_view what) {
  if (holds_bools(value)) {
    throw_type_error(
        fmt::format("{}: expected {} as ints, got bools (for a mask, pass np.flatnonzero(mask))", name, what));
  }
  return extract_usize_list(value, name);
}

std::optional<std::vector<std::size_t>> extract_optional_usize_list(py::handle value,
                                                                     std::string_view name) {
  if (value.is_none()) return std::nullopt;
  return extract_usize_list(value, name);
}

std::uint32_t extract_u32(py::handle value, std::string_view name) {
  const std::size_t n = extract_usize(value, name);
  if (n > std::numeric_limits<std::uint32_t>::max()) raise_overflow("out of range integral type conversion attempted");
  return static_cast<std::uint32_t>(n);
}

std::int32_t extract_i32(py::handle value, std::string_view name) {
  return with_argument_name(name, [&] {
    if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr())) throw_expected(value, "int");
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index) throw py::error_already_set();
    int overflow = 0;
    const long long n = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (n == -1 && PyErr_Occurred()) throw py::error_already_set();
    constexpr auto kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto kHighest = std::numeric_limits<std::int32_t>::max();
    if (overflow != 0 || n < kLowest || n > kHighest) {
      raise_overflow(fmt::format("{} must be in [{}, {}], got {}", name, kLowest, kHighest,
                                 py::str(index).cast<std::string>()));
    }
    return static_cast<std::int32_t>(n);
  });
}

bool extract_bool(py::handle value, std::string_view name) {
  if (!PyBool_Check(value.ptr())) throw_expected(value, "bool", name);
  return value.ptr() == Py_True;
}

std::string utf8_text(py::handle value) {
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
  if (text == nullptr) throw py::error_already_set();
  return std::string(text, static_cast<std::size_t>(size));
}

std::string extract_str(py::handle value, std::string_view name) {
  if (!PyUnicode_Check(value.ptr())) throw_expected(value, "str", name);
  return with_argument_name(name, [&] { return utf8_text(value); });
}

std::vector<std::string> extract_str_list(py::handle value, std::string_view name) {
  std::vector<std::string> out;
  for (const py::object& item : extract_sequence_items(value, name, "list[str]")) {
    out.push_back(extract_str(item, fmt::format("{}[{}]", name, out.size())));
  }
  return out;
}

std::vector<py::object> extract_sequence_items(py::handle value, std::string_view name, std::string_view expected) {
  // A sized sequence: an object that only has __getitem__ (such as a SceneData) is
  // refused rather than read until it stops.
  with_argument_name(name, [&] {
    require_sequence(value, expected);
    if (PySequence_Size(value.ptr()) < 0) {
      clear_refusal_unless_passing_through();
      throw_expected(value, expected);
    }
  });
  std::vector<py::object> items;
  // Each item is kept by its own reference: a sequence such as an array makes a new
  // object for every item it is asked for.
  for (py::handle item : py::iter(value)) items.push_back(py::reinterpret_borrow<py::object>(item));
  return items;
}

std::filesystem::path path_value(py::handle value) {
  if (!PyUnicode_Check(value.ptr()) && !PyBytes_Check(value.ptr()) && !py::hasattr(value, "__fspath__")) {
    throw_expected(value, "str or os.PathLike");
  }
  // os.fspath, then the str in the file-system encoding (undecodable bytes kept
  // through surrogate escapes come back as they were).
  py::object fs_path = py::reinterpret_steal<py::object>(PyOS_FSPath(value.ptr()));
  if (!fs_path) throw py::error_already_set();
  py::object bytes = PyBytes_Check(fs_path.ptr())
                         ? fs_path
                         : py::reinterpret_steal<py::object>(PyUnicode_EncodeFSDefault(fs_path.ptr()));
  if (!bytes) throw py::error_already_set();
  const std::string_view text(PyBytes_AS_STRING(bytes.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())));
  // As open() does: a NUL byte would end the path early in the file system's calls.
  if (text.find('\0') != std::string_view::npos) throw py::value_error("embedded null byte");
  return std::filesystem::path(std::string(text));
}

std::filesystem::path extract_path(py::handle value, std::string_view name) {
  return with_argument_name(name, [&] { return path_value(value); });
}

std::optional<std::filesystem::path> extract_optional_path(py::handle value, std::string_view name) {
  if (value.is_none()) return std::nullopt;
  return extract_path(value, name);
}

}  // namespace tarvensim_python::binding_kit
