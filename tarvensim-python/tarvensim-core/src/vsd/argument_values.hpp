#pragma once

// Arguments of the wrappers' static constructors as native values. A TypeError of a
// value's own conversion names the argument ("argument 'value': 'int' object cannot be
// converted to 'Range'"); the checks of lengths, shapes and contiguity raise their own
// errors unchanged ("Expected array of length 2, got 3").

#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>
#include <pybind11/pybind11.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/conversion_error.hpp"
#include "vsd/array_kinds.hpp"

namespace tarvensim_python::vsd {

template <class T>
T argument_value(pybind11::handle value, std::string_view name);

template <class T>
concept ListOfArrays = serde::List<T> && serde::FixedArray<typename T::value_type>;
template <class T>
concept ListOfNumbers = serde::List<T> && std::is_arithmetic_v<typename T::value_type>;

/// The items of a sequence argument (not a str).
inline std::vector<pybind11::object> argument_items(pybind11::handle value, std::string_view name) {
  return binding_kit::extract_sequence_items(value, name, "a sequence");
}

template <class T>
T argument_value(pybind11::handle value, std::string_view name) {
  if constexpr (serde::Optional<T>) {
    if (value.is_none()) return std::nullopt;
    return argument_value<typename T::value_type>(value, name);
  } else if constexpr (serde::DeclaredRecord<T>) {
    return binding_kit::with_argument_name(name, [&] { return draft_to_native<T>(value); });
  } else if constexpr (serde::FixedArray<T>) {
    const auto items = argument_items(value, name);
    T out{};
    if (items.size() != out.size()) {
      raise_value_error(fmt::format("Expected array of length {}, got {}", out.size(), items.size()));
    }
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = argument_value<typename T::value_type>(items[i], name);
    return out;
  } else if constexpr (ListOfArrays<T>) {
    T out;
    for (const auto& item : argument_items(value, name)) out.push_back(argument_value<typename T::value_type>(item, name));
    return out;
  } else if constexpr (serde::MatrixArray<T>) {
    auto array = binding_kit::with_argument_name(name, [&] { return one_dimensional<float>(value); });
    return Kind<T>::from_storage(array);
  } else if constexpr (ListOfNumbers<T>) {
    auto array = binding_kit::with_argument_name(name, [&] { return one_dimensional<typename T::value_type>(value); });
    return Kind<T>::from_storage(array);
  } else if constexpr (serde::Set<T>) {
    if (value.is_none()) return T{};
    return binding_kit::with_argument_name(name, [&] {
      // A set or a subclass of it; a frozenset, a list or another iterable is refused.
      if (!PySet_Check(value.ptr())) binding_kit::throw_expected(value, "set");
      return Kind<T>::from_storage(pybind11::reinterpret_borrow<pybind11::object>(value));
    });
  } else if constexpr (serde::List<T>) {
    return Kind<T>::from_storage(Kind<T>::from_py_set(value, name));
  } else if constexpr (requires { Kind<T>::extract_named(value, name); }) {
    return binding_kit::with_argument_name(name, [&] { return Kind<T>::extract_named(value, name); });
  } else {
    return binding_kit::with_argument_name(name, [&] { return Kind<T>::extract(value); });
  }
}

}  // namespace tarvensim_python::vsd
