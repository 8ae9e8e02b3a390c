#pragma once

// Argument extraction with the module's own error texts.
//
// A value of the wrong type raises TypeError "<name>: expected <what>, got <type>"
// in Python's words ("path: expected str or os.PathLike, got int"); another
// TypeError of a conversion is re-raised as TypeError("argument '<name>': <original
// text>"); a str with no UTF-8 form (a lone surrogate) raises ValueError "<name>:
// 'utf-8' codec can't encode character '\udcff' in position 0: surrogates not
// allowed"; any other failure passes through unchanged. A negative count or index
// raises OverflowError "<name> must be >= 0, got -1". An element of a list is named
// "<name>[i]".

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// A non-negative machine-size integer (anything with __index__ but a bool).
std::size_t extract_usize(pybind11::handle value, std::string_view name);

/// None gives no value; otherwise a non-negative machine-size integer.
std::optional<std::size_t> extract_optional_usize(pybind11::handle value, std::string_view name);

/// A sequence (never a str) of non-negative machine-size integers.
std::vector<std::size_t> extract_usize_list(pybind11::handle value, std::string_view name);

/// extract_usize_list for indices. A NumPy bool array, or a list or tuple holding a
/// Python or NumPy bool, is a mask, which read as ints would select 1 and 0: it
/// raises TypeError "{name}: expected {what} as ints, got bools (for a mask, pass
/// np.flatnonzero(mask))".
std::vector<std::size_t> extract_index_list(pybind11::handle value, std::string_view name, std::string_view what);

/// None gives no list; otherwise a sequence (never a str) of non-negative
/// machine-size integers.
std::optional<std::vector<std::size_t>> extract_optional_usize_list(pybind11::handle value,
                                                                     std::string_view name);

/// A non-negative integer that fits in 32 bits (anything with __index__); a larger
/// or negative one raises OverflowError.
std::uint32_t extract_u32(pybind11::handle value, std::string_view name);

/// A signed 32-bit integer (anything with __index__ but a bool); one outside
/// [-2**31, 2**31) raises OverflowError "{name} must be in [-2147483648, 2147483647], got {value}".
std::int32_t extract_i32(pybind11::handle value, std::string_view name);

/// Strictly a Python bool: an int or any other truthy object is refused.
bool extract_bool(pybind11::handle value, std::string_view name);

/// The UTF-8 text of the str `value`. A str with no UTF-8 form (one holding a lone
/// surrogate, as '\udcff') raises Python's own UnicodeEncodeError.
std::string utf8_text(pybind11::handle value);

/// Strictly a Python str (a path object is refused), as UTF-8; a str with no UTF-8
/// form raises ValueError naming the argument, as above.
std::string extract_str(pybind11::handle value, std::string_view name);

/// A sequence (never a single str) of str, each as `extract_str` takes it, the
/// items named "{name}[i]".
std::vector<std::string> extract_str_list(pybind11::handle value, std::string_view name);

/// The items of a sized sequence argument (never a single str), each read once: TypeError
/// "{name}: expected {expected}, got {type}" for anything else.
std::vector<pybind11::object> extract_sequence_items(pybind11::handle value, std::string_view name,
                                                     std::string_view expected);

/// A path-like value (a str, bytes, or an object with `__fspath__`) as a file-system
/// path, in the file-system encoding, as open() takes it: a NUL byte raises
/// ValueError "embedded null byte"; another type raises ExpectedType
/// "expected str or os.PathLike, got <type>".
std::filesystem::path path_value(pybind11::handle value);

/// `path_value` of an argument, its TypeError naming `name`.
std::filesystem::path extract_path(pybind11::handle value, std::string_view name);

/// None gives no path; otherwise `extract_path`.
std::optional<std::filesystem::path> extract_optional_path(pybind11::handle value, std::string_view name);

/// `value` as an instance of the bound class T, or null for another object and for an
/// instance whose value was never made: `Class.__new__(Class)` alone, or followed by a
/// failed `__init__`.
template <class T>
T* instance_or_null(pybind11::handle value);

/// `value` as an instance of the bound class T; another object is refused with the
/// argument's name and T's Python class name, an instance of T whose value was never
/// made with `throw_uninitialized`.
template <class T>
T& extract_instance(pybind11::handle value, std::string_view name);

}  // namespace tarvensim_python::binding_kit

#include "binding_kit/conversion_error.hpp"
#include "binding_kit/instance_record.hpp"
#include "binding_kit/unmade_values.hpp"

namespace tarvensim_python::binding_kit {

template <class T>
T* instance_or_null(pybind11::handle value) {
  // T's class, looked up once: a lookup hashes the C++ type's name, a cost every call
  // of a cheap method (a step of one small world) would otherwise pay.
  static PyTypeObject* const type = reinterpret_cast<PyTypeObject*>(pybind11::type::of<T>().ptr());
  PyObject* const object = value.ptr();
  // An instance whose value no constructor made has nothing to convert (unmade_values.hpp).
  if (!PyObject_TypeCheck(object, type) || is_unmade(object)) return nullptr;
  // An instance of T's class itself holds a T, read from the instance; pybind11's
  // conversion would look T's record up by the C++ type's name first. Subclasses are
  // left to it: their C++ value may sit at another address than its T part.
  if (Py_IS_TYPE(object, type)) {
    if (T* record = instance_record<T>(object)) return record;
  }
  return pybind11::cast<T*>(value);
}

template <class T>
T& extract_instance(pybind11::handle value, std::string_view name) {
  if (T* instance = instance_or_null<T>(value)) return *instance;
  const pybind11::handle type = pybind11::type::of<T>();
  const std::string type_name = pybind11::str(type.attr("__name__"));
  if (PyObject_TypeCheck(value.ptr(), reinterpret_cast<PyTypeObject*>(type.ptr()))) {
    throw_uninitialized(value, name);
  }
  return *with_argument_name(name, [&]() -> T* { throw_cannot_convert(value, type_name); });
}

}  // namespace tarvensim_python::binding_kit
