#pragma once

// Field kinds of values held inline in a draft: booleans, numbers, strings, paths,
// enumerations and colours. Every kind K of a native type T gives:
//
//   Storage                      what the draft's slot holds
//   into_storage(const T&)       native value to slot
//   from_storage(const Storage&) slot to native value (raises without a path)
//   from_py_set(value, path)     an assigned Python value to slot (raises with the path)
//   read(const Storage&)         what an attribute read returns
//   to_object(const T&)          the stored Python object of a container element
//   from_object(handle)          a container element back to the native value
//   append_debug(out, Storage)   the slot in the draft's repr
//   for_each_object(Storage&, f) the Python objects the slot holds (cycle collection)

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/core.h>
#include <pybind11/pybind11.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/path_error.hpp"
#include "velkora_scene_descriptor/serde/compiled_forms.hpp"
#include "velkora_scene_descriptor/visuals/color.hpp"
#include "vsd/draft_objects.hpp"

namespace tarvensim_python::vsd {

template <class T>
struct Kind;

/// Shared parts of inline kinds: the slot is the native value.
template <class T, class Self>
struct InlineKind {
  using Storage = T;
  static Storage into_storage(const T& value) { return value; }
  static T from_storage(const Storage& value) { return value; }
  static Storage from_py_set(pybind11::handle value, std::string_view path) {
    return binding_kit::at_path(path, [&] { return Self::extract(value); });
  }
  static pybind11::object read(const Storage& value) { return Self::to_object(value); }
  static T from_object(pybind11::handle value) { return Self::extract(value); }
  static void append_debug(std::string& out, const Storage& value) { serde::append_debug(out, value); }
  template <class F>
  static void for_each_object(Storage&, F&&) {}
};

template <>
struct Kind<bool> : InlineKind<bool, Kind<bool>> {
  static bool extract(pybind11::handle value) {
    if (PyBool_Check(value.ptr())) return value.ptr() == Py_True;
    // NumPy booleans are accepted like Python's.
    const std::string type_name = pybind11::str(pybind11::type::handle_of(value).attr("__name__"));
    if (type_name == "bool_") return PyObject_IsTrue(value.ptr()) == 1;
    binding_kit::throw_expected(value, "bool");
  }
  static pybind11::object to_object(bool value) { return pybind11::bool_(value); }
};

template <class T>
  requires(std::is_floating_point_v<T>)
struct Kind<T> : InlineKind<T, Kind<T>> {
  static T extract(pybind11::handle value) {
    const double number = PyFloat_AsDouble(value.ptr());
    if (number == -1.0 && PyErr_Occurred()) throw pybind11::error_already_set();
    return static_cast<T>(number);
  }
  static pybind11::object to_object(T value) { return pybind11::float_(static_cast<double>(value)); }
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Kind<T> : InlineKind<T, Kind<T>> {
  static T extract(pybind11::handle value) { return extract_named(value, "value"); }
  /// As `extract`; a negative value for an unsigned T raises OverflowError
  /// "{name} must be >= 0, got -1".
  static T extract_named(pybind11::handle value, std::string_view name) {
    auto index = pybind11::reinterpret_steal<pybind11::object>(PyNumber_Index(value.ptr()));
    if (!index) throw pybind11::error_already_set();
    if constexpr (std::is_signed_v<T>) {
      const long long n = PyLong_AsLongLong(index.ptr());
      if (n == -1 && PyErr_Occurred()) throw pybind11::error_already_set();
      if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) overflow();
      return static_cast<T>(n);
    } else {
      if (pybind11::reinterpret_borrow<pybind11::int_>(index) < pybind11::int_(0)) {
        const std::string text = pybind11::str(index);
        PyErr_SetString(PyExc_OverflowError, fmt::format("{} must be >= 0, got {}", name, text).c_str());
        throw pybind11::error_already_set();
      }
      const unsigned long long n = PyLong_AsUnsignedLongLong(index.ptr());
      if (n == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw pybind11::error_already_set();
      if (n > std::numeric_limits<T>::max()) overflow();
      return static_cast<T>(n);
    }
  }
  static pybind11::object to_object(T value) { return pybind11::int_(value); }

private:
  [[noreturn]] static void overflow() {
    PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
    throw pybind11::error_already_set();
  }
};

/// A str with no UTF-8 form (one holding a lone surrogate) raises Python's
/// UnicodeEncodeError: the cause of an assignment's path error, or ValueError naming a
/// constructor's argument (binding_kit::with_argument_name).
template <>
struct Kind<std::string> : InlineKind<std::string, Kind<std::string>> {
  static std::string extract(pybind11::handle value) {
    if (!PyUnicode_Check(value.ptr())) binding_kit::throw_expected(value, "str");
    return binding_kit::utf8_text(value);
  }
  static pybind11::object to_object(const std::string& value) { return pybind11::str(value); }
};

/// Paths read as pathlib.Path; a str or any os.PathLike is accepted, as open() takes it.
/// The path's bytes come back through the file-system encoding, as os.fsdecode gives
/// them: bytes that are no UTF-8 read as the str that named them ('\udcff' for 0xff).
template <>
struct Kind<std::filesystem::path> : InlineKind<std::filesystem::path, Kind<std::filesystem::path>> {
  static std::filesystem::path extract(pybind11::handle value) { return binding_kit::path_value(value); }
  static pybind11::object to_object(const std::filesystem::path& value) {
    const std::string& bytes = value.native();
    const auto text = pybind11::reinterpret_steal<pybind11::object>(
        PyUnicode_DecodeFSDefaultAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size())));
    if (!text) throw pybind11::error_already_set();
    return pybind11::module_::import("pathlib").attr("Path")(text);
  }
};

/// Plain enumerations: a new member object on every read; only members are assigned.
template <serde::DeclaredUnitEnum E>
struct Kind<E> : InlineKind<E, Kind<E>> {
  static E extract(pybind11::handle value) {
    static constexpr auto decl = serde::declaration_of<E>();
    if (!is_instance<E>(value)) binding_kit::throw_cannot_convert(value, decl.name);
    return static_cast<E>(value.cast<const binding_kit::EnumValue<E>&>().value);
  }
  static pybind11::object to_object(E value) { return unit_enum_object(value); }
};

/// Enumerations with data: a new wrapper holding a copy on every read; an assigned
/// wrapper's value is copied under a shared borrow.
template <serde::DeclaredVariantEnum E>
struct Kind<E> : InlineKind<E, Kind<E>> {
  static E extract(pybind11::handle value) {
    static constexpr auto decl = serde::declaration_of<E>();
    if (!is_instance<E>(value)) binding_kit::throw_cannot_convert(value, decl.name);
    auto& wrap = value.cast<Wrap<E>&>();
    binding_kit::SharedBorrow borrow(wrap.flag);
    return wrap.value;
  }
  static pybind11::object to_object(const E& value) { return wrapper_object(value); }
};

/// Colours: a new list of 4 floats on every read; an assignment takes a sequence of
/// exactly 4 numbers, each within 0..1 (the range error carries no path).
template <>
struct Kind<velkora_scene_descriptor::visuals::Color> {
  using Color = velkora_scene_descriptor::visuals::Color;
  using Storage = Color;
  static Storage into_storage(const Color& value) { return value; }
  static Color from_storage(const Storage& value) { return value; }
  static Color extract(pybind11::handle value) {
    if (!PySequence_Check(value.ptr()) || PyUnicode_Check(value.ptr())) {
      binding_kit::throw_expected(value, "a sequence of float");
    }
    const Py_ssize_t length = PySequence_Size(value.ptr());
    if (length < 0) throw pybind11::error_already_set();
    if (length != 4) {
      PyErr_SetString(PyExc_ValueError, fmt::format("expected a sequence of length 4 (got {})", length).c_str());
      throw pybind11::error_already_set();
    }
    Color color;
    for (Py_ssize_t i = 0; i < 4; ++i) {
      auto item = pybind11::reinterpret_steal<pybind11::object>(PySequence_GetItem(value.ptr(), i));
      if (!item) throw pybind11::error_already_set();
      color.rgba[static_cast<std::size_t>(i)] = Kind<float>::extract(item);
    }
    return color;
  }
  static Storage from_py_set(pybind11::handle value, std::string_view path) {
    const Color given = binding_kit::at_path(path, [&] { return extract(value); });
    const auto& c = given.rgba;
    auto checked = Color::make(c[0], c[1], c[2], c[3]);
    if (!checked) {
      PyErr_SetString(PyExc_ValueError, checked.error().message().c_str());
      throw pybind11::error_already_set();
    }
    return *checked;
  }
  static pybind11::object read(const Storage& value) { return to_object(value); }
  static pybind11::object to_object(const Color& value) {
    pybind11::list out;
    for (float c : value.rgba) out.append(pybind11::float_(static_cast<double>(c)));
    return out;
  }
  static Color from_object(pybind11::handle value) { return extract(value); }
  static void append_debug(std::string& out, const Storage& value) { serde::append_debug(out, value); }
  template <class F>
  static void for_each_object(Storage&, F&&) {}
};

}  // namespace tarvensim_python::vsd
