#pragma once

// The keyword constructor of a record draft (`Camera(name=None, position=None, ...)`):
// one parameter per field, in field order, by position or keyword, each optional.
// An absent argument keeps the record default; None clears an optional field and
// leaves a vector or quaternion at its default, other fields refuse it. Vectors and
// quaternions (normalised) fail with the path error of "$.<field>"; any other
// conversion's TypeError names the parameter ("argument 'fovy': ...").

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <type_traits>

#include <fmt/core.h>
#include <pybind11/pybind11.h>

#include "binding_kit/conversion_error.hpp"
#include "vsd/draft_record.hpp"

namespace tarvensim_python::vsd {

/// Sets field I of `native` from the argument `value`.
template <serde::DeclaredRecord R, std::size_t I>
void set_from_argument(R& native, pybind11::handle value) {
  static constexpr auto field = tarven_utils::flat_get<I>(kDeclaration<R>.fields);
  using T = typename std::remove_cvref_t<decltype(field)>::value_type;
  auto& slot = native.*(field.member);
  if constexpr (serde::Optional<T>) {
    if (value.is_none()) {
      slot.reset();
    } else {
      slot = binding_kit::with_argument_name(field.key, [&] { return Kind<typename T::value_type>::extract(value); });
    }
  } else if constexpr (serde::MatrixArray<T>) {
    if (!value.is_none()) slot = Kind<T>::from_argument(value, fmt::format("$.{}", field.key));
  } else {
    slot = binding_kit::with_argument_name(field.key, [&] { return Kind<T>::extract(value); });
  }
}

/// The Python text of field I's default in the signature.
template <serde::DeclaredRecord R, std::size_t I>
std::string default_text(const R& defaults) {
  static constexpr auto field = tarven_utils::flat_get<I>(kDeclaration<R>.fields);
  using T = typename std::remove_cvref_t<decltype(field)>::value_type;
  if constexpr (serde::Optional<T> || serde::MatrixArray<T>) {
    return "None";
  } else if constexpr (serde::DeclaredUnitEnum<T> || serde::DeclaredVariantEnum<T>) {
    return "...";
  } else if constexpr (std::is_floating_point_v<T>) {
    // An infinity as a literal that introspection evaluates (it shows "inf" again).
    const T value = defaults.*(field.member);
    if (std::isinf(value)) return value < 0 ? "-1e999" : "1e999";
    return pybind11::repr(pybind11::float_(value));
  } else {
    return pybind11::repr(Kind<T>::to_object(defaults.*(field.member)));
  }
}

/// "Name(a=None, b=1.0)\n--\n\n": the class documentation's signature line.
template <serde::DeclaredRecord R>
std::string keyword_signature() {
  const R defaults{};
  std::string out = fmt::format("{}(", kDeclaration<R>.name);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((out += fmt::format("{}{}={}", I > 0 ? ", " : "", tarven_utils::flat_get<I>(kDeclaration<R>.fields).key,
                         default_text<R, I>(defaults))),
     ...);
  }(std::make_index_sequence<kFieldCount<R>>{});
  return out + ")\n--\n\n";
}

/// The arguments bound to the fields, null where absent.
template <serde::DeclaredRecord R>
std::array<PyObject*, kFieldCount<R>> bind_arguments(std::string_view name, PyObject* args, PyObject* kwargs) {
  constexpr std::size_t count = kFieldCount<R>;
  static constexpr auto keys = tarven_utils::flat_apply(
      [](const auto&... f) { return std::array<std::string_view, count>{f.key...}; }, kDeclaration<R>.fields);
  std::array<PyObject*, count> bound{};
  const auto given = static_cast<std::size_t>(PyTuple_GET_SIZE(args));
  if (given > count) {
    binding_kit::throw_type_error(fmt::format("{}() takes at most {} arguments ({} given)", name, count, given));
  }
  for (std::size_t i = 0; i < given; ++i) bound[i] = PyTuple_GET_ITEM(args, static_cast<Py_ssize_t>(i));
  if (kwargs == nullptr) return bound;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  Py_ssize_t position = 0;
  while (PyDict_Next(kwargs, &position, &key, &value)) {
    // A keyword with no UTF-8 form names no field; the refusal writes it escaped.
    const std::string keyword = binding_kit::message_text(key);
    std::size_t index = 0;
    while (index < count && keys[index] != keyword) ++index;
    if (index == count) {
      binding_kit::throw_type_error(fmt::format("{}() got an unexpected keyword argument '{}'", name, keyword));
    }
    if (bound[index] != nullptr) {
      binding_kit::throw_type_error(fmt::format("{}() got multiple values for argument '{}'", name, keyword));
    }
    bound[index] = value;
  }
  return bound;
}

template <serde::DeclaredRecord R>
R record_from_arguments(std::string_view name, PyObject* args, PyObject* kwargs) {
  const auto bound = bind_arguments<R>(name, args, kwargs);
  R native{};
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((bound[I] != nullptr ? set_from_argument<R, I>(native, bound[I]) : void()), ...);
  }(std::make_index_sequence<kFieldCount<R>>{});
  return native;
}

}  // namespace tarvensim_python::vsd
