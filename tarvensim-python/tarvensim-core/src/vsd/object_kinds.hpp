#pragma once

// Field kinds stored as Python objects that reads share: nested drafts, optionals,
// lists, fixed-length arrays, string-keyed maps and string sets (the interface is
// described in scalar_kinds.hpp). Assignments always store newly built objects.

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>
#include <pybind11/pybind11.h>

#include "binding_kit/conversion_error.hpp"
#include "binding_kit/path_error.hpp"
#include "vsd/scalar_kinds.hpp"
#include "vsd/unlisted_value.hpp"

namespace tarvensim_python::vsd {

/// Shared parts of kinds whose slot is a Python object.
template <class Self>
struct ObjectKind {
  using Storage = pybind11::object;
  static pybind11::object read(const Storage& value) { return value; }
  static void append_debug(std::string& out, const Storage& value) {
    out += fmt::format("Py({:#x})", reinterpret_cast<std::uintptr_t>(value.ptr()));
  }
  template <class F>
  static void for_each_object(Storage& value, F&& f) {
    f(value);
  }
};

template <class T>
concept StoredAsObject = std::is_same_v<typename Kind<T>::Storage, pybind11::object>;

/// The element path "{path}[{index}]".
inline std::string element_path(std::string_view path, std::size_t index) { return fmt::format("{}[{}]", path, index); }

/// Nested records: a draft object; assigned drafts are copied through the native record.
template <serde::DeclaredRecord R>
struct Kind<R> : ObjectKind<Kind<R>> {
  using Storage = pybind11::object;
  static Storage into_storage(const R& value) { return draft_object(value); }
  static R from_storage(const Storage& value) { return draft_to_native<R>(value); }
  static R from_object(pybind11::handle value) { return draft_to_native<R>(value); }
  static pybind11::object to_object(const R& value) { return draft_object(value); }
  static Storage from_py_set(pybind11::handle value, std::string_view path) {
    return binding_kit::at_path(path, [&] {
      if (!is_instance<R>(value) && !is_listed_class(serde::declaration_of<R>().name)) {
        throw_expected_field_value(value, path);
      }
      return draft_object(draft_to_native<R>(value));
    });
  }
};

/// Optionals: None, or the value's own storage (held in a Python object slot when the
/// value's is one, else inline).
template <class T>
struct Kind<std::optional<T>> {
  using Inner = Kind<T>;
  static constexpr bool kObject = StoredAsObject<T>;
  using Storage = std::conditional_t<kObject, pybind11::object, std::optional<typename Inner::Storage>>;

  static Storage into_storage(const std::optional<T>& value) {
    if constexpr (kObject) {
      return value ? Inner::into_storage(*value) : pybind11::none();
    } else {
      return value ? Storage(Inner::into_storage(*value)) : std::nullopt;
    }
  }
  static bool empty(const Storage& value) {
    if constexpr (kObject) {
      return value.is_none();
    } else {
      return !value.has_value();
    }
  }
  static const typename Inner::Storage& held(const Storage& value) {
    if constexpr (kObject) {
      return value;
    } else {
      return *value;
    }
  }
  static std::optional<T> from_storage(const Storage& value) {
    if (empty(value)) return std::nullopt;
    return Inner::from_storage(held(value));
  }
  static Storage from_py_set(pybind11::handle value, std::string_view path) {
    if (value.is_none()) return into_storage(std::nullopt);
    return Storage(Inner::from_py_set(value, path));
  }
  static pybind11::object read(const Storage& value) {
    return empty(value) ? pybind11::none() : Inner::read(held(value));
  }
  static pybind11::object to_object(const std::optional<T>& value) {
    return value ? Inner::to_object(*value) : pybind11::none();
  }
  static std::optional<T> from_object(pybind11::handle value) {
    if (value.is_none()) return std::nullopt;
    return Inner::from_object(value);
  }
  static void append_debug(std::string& out, const Storage& value) {
    if (empty(value)) {
      out += "None";
      return;
    }
    out += "Some(";
    Inner::append_debug(out, held(value));
    out += ')';
  }
  template <class F>
  static void for_each_object(Storage& value, F&& f) {
    if constexpr (kObject) f(value);
  }
};

/// Takes the items of an assigned iterable: `each(item, index)` per item; an error of
/// the iteration itself is the path error of `path`, errors of `each` pass unchanged.
template <class Each>
void for_each_assigned(pybind11::handle value, std::string_view path, Each&& each) {
  auto iterator = pybind11::reinterpret_steal<pybind11::object>(PyObject_GetIter(value.ptr()));
  if (!iterator) {
    pybind11::error_already_set error;
    binding_kit::py_path_type_error(path, error);
  }
  for (std::size_t index = 0;; ++index) {
    auto item = pybind11::reinterpret_steal<pybind11::object>(PyIter_Next(iterator.ptr()));
    if (!item) {
      if (PyErr_Occurred()) {
        pybind11::error_already_set error;
        binding_kit::py_path_type_error(path, error);
      }
      return;
    }
    each(item, index);
  }
}

/// Lists of records, of enumeration members and of fixed-length arrays: a Python list
/// of element objects.
template <class T>
  requires(serde::DeclaredRecord<T> || serde::DeclaredUnitEnum<T> || serde::FixedArray<T>)
struct Kind<std::vector<T>> : ObjectKind<Kind<std::vector<T>>> {
  using Storage = pybind11::object;
  static Storage into_storage(const std::vector<T>& values) {
    pybind11::list out;
    for (const T& value : values) out.append(Kind<T>::to_object(value));
    return out;
  }
  static std::vector<T> from_storage(const Storage& stored) {
    if (!PyList_Check(stored.ptr())) binding_kit::throw_expected(stored, "list");
    auto list = pybind11::reinterpret_borrow<pybind11::list>(stored);
    std::vector<T> out;
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size() && i < static_cast<std::size_t>(PyList_GET_SIZE(list.ptr())); ++i) {
      pybind11::object item = list[i];
      if constexpr (serde::FixedArray<T>) {
        if (!PyList_Check(item.ptr())) binding_kit::throw_expected(item, "list");
      }
      out.push_back(Kind<T>::from_object(item));
    }
    return out;
  }
  static std::vector<T> from_object(pybind11::handle value) { return from_storage(pybind11::reinterpret_borrow<pybind11::object>(value)); }
  static pybind11::object to_object(const std::vector<T>& values) { return into_storage(values); }
  static Storage from_py_set(pybind11::handle value, std::string_view path) {
    pybind11::list out;
    for_each_assigned(value, path, [&](pybind11::handle item, std::size_t index) {
      out.append(element_from_py_set(item, element_path(path, index)));
    });
    return out;
  }

private:
  static pybind11::object element_from_py_set(pybind11::handle item, const std::string& path) {
    if constexpr (serde::DeclaredUnitEnum<T>) {
      return Kind<T>::to_object(Kind<T>::from_py_set(item, path));
    } else {
      return Kind<T>::from_py_set(item, path);
    }
  }
};

/// Fixed-length arrays of floats, unsigned integers or strings: a list of N scalars.
template <class E, std::size_t N>
struct Kind<std::array<E, N>> : ObjectKind<Kind<std::array<E, N>>> {
  using Storage = pybind11::object;
  static Storage into_storage(const std::array<E, N>& values) {
    pybind11::list out;
    for (const E& value : values) out.append(Kind<E>::to_object(value));
    return out;
  }
  [[noreturn]] static void wrong_length(std::size_t length) {
    PyErr_SetString(PyExc_ValueError, fmt::format("Expected array of length {}, got {}", N, length).c_str());
    throw pybind11::error_already_set();
  }
  static std::array<E, N> from_storage(const Storage& stored) {
    auto length = PyObject_Length(stored.ptr());
    if (length < 0) throw pybind11::error_already_set();
    if (static_cast<std::size_t>(length) != N) wrong_length(static_cast<std::size_t>(length));
    std::array<E, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
      out[i] = Kind<E>::from_object(stored[pybind11::int_(i)]);
    }
    return out;
  }
  static std::array<E, N> from_object(pybind11::handle value) {
    return from_storage(pybind11::reinterpret_borrow<pybind11::object>(value));
  }
  static pybind11::object to_object(const std::array<E, N>& values) { return into_storage(values); }
  static Storage from_py_set(pybind11::handle value, std::string_view path) {
    std::vector<E> items;
    for_each_assigned(value, path, [&](pybind11::handle item, std::size_t index) {
      items.push_back(Kind<E>::from_py_set(item, element_path(path, index)));
    });
    if (items.size() != N) {
      PyErr_SetString(PyExc_ValueError,
                       fmt::format("{}: Expected array of length {}, got {}", path, N, items.size()).c_str());
      throw pybind11::error_already_set();
    }
    pybind11::list out;
    for (const E& item : items) out.append(Kind<E>::to_object(item));
    return out;
  }
};

/// Maps from names to records: a dict from str to drafts.
template <serde::DeclaredRecord R, class Map>
struct NameMapKind : ObjectKind<NameMapKind<R, Map>> {
  using Storage = pybind11::object;
  static Storage into_storage(const Map& values) {
    pybind11::dict out;
    for (const auto& [key, value] : values) out[pybind11::str(key)] = draft_object(value);
    return out;
  }
  static Map from_storage(const Storage& stored) {
    if (!PyDict_Check(stored.ptr())) binding_kit::throw_expected(stored, "dict");
    Map out;
    for (auto [key, value] : pybind11::reinterpret_borrow<pybind11::dict>(stored)) {
      out.emplace(Kind<std::string>::extract(key), draft_to_native<R>(value));
    }
    return out;
  }
  static Map from_object(pybind11::handle value) {
    return from_storage(pybind11::reinterpret_borrow<pybind11::object>(value));
  }
  static pybind11::object to_object(const Map& values) { return into_storage(values); }
  static Storage from_py_set(pybind11::handle value, std::string_view path) {
    if (!PyDict_Check(value.ptr())) {
      binding_kit::py_path_type_error(path, fmt::format("expected dict, got {}", binding_kit::type_text(value)));
    }
    pybind11::dict out;
    // Walking the items view lets the interpreter report a dict changed while walked.
    auto items = pybind11::reinterpret_borrow<pybind11::dict>(value).attr("items")();
    for (pybind11::handle entry : pybind11::iter(items)) {
      pybind11::object key_object = entry[pybind11::int_(0)];
      pybind11::object item = entry[pybind11::int_(1)];
      std::string label = "<key>";
      if (auto text = pybind11::reinterpret_steal<pybind11::object>(PyObject_Repr(key_object.ptr()))) {
        label = pybind11::str(text);
      } else {
        binding_kit::clear_refusal_unless_passing_through();
      }
      const std::string entry_path = fmt::format("{}[{}]", path, label);
      const std::string name =
          binding_kit::at_path(entry_path + ".<key>", [&] { return Kind<std::string>::extract(key_object); });
      out[pybind11::str(name)] = Kind<R>::from_py_set(item, entry_path);
    }
    return out;
  }
};

template <class V, class C, class A>
struct Kind<std::map<std::string, V, C, A>> : NameMapKind<V, std::map<std::string, V, C, A>> {};

/// Sets of strings: a Python set of str.
template <>
struct Kind<std::set<std::string>> : ObjectKind<Kind<std::set<std::string>>> {
  using Storage = pybind11::object;
  static Storage into_storage(const std::set<std::string>& values) {
    pybind11::set out;
    for (const std::string& value : values) out.add(pybind11::str(value));
    return out;
  }
  static std::set<std::string> from_storage(const Storage& stored) {
    if (!PyAnySet_Check(stored.ptr())) binding_kit::throw_expected(stored, "set");
    std::set<std::string> out;
    for (pybind11::handle item : pybind11::iter(stored)) out.insert(Kind<std::string>::extract(item));
    return out;
  }
  static std::set<std::string> from_object(pybind11::handle value) {
    return from_storage(pybind11::reinterpret_borrow<pybind11::object>(value));
  }
  static pybind11::object to_object(const std::set<std::string>& values) { return into_storage(values); }
  static Storage from_py_set(pybind11::handle value, std::string_view path) {
    return binding_kit::at_path(path, [&] { return into_storage(from_storage(pybind11::reinterpret_borrow<pybind11::object>(value))); });
  }
};

}  // namespace tarvensim_python::vsd
