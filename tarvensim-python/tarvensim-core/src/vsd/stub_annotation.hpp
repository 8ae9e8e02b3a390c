#pragma once

// The Python types of a field as the generated type stubs show them: the value a read
// gives ("Optional[Inertia]", "list[Geometry]", "numpy.typing.NDArray[numpy.float32]")
// and what an argument of that field takes (an array-like for a stored array, any
// sequence for a fixed-length list). Drafts, enumerations and wrappers are named by
// their class in tarvensim.vsd. Both are built at compile time, so that a signature
// pybind11 composes can name them.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "binding_kit/path_argument.hpp"
#include "binding_kit/typed_argument.hpp"
#include "velkora_scene_descriptor/serde/value_kind.hpp"
#include "velkora_scene_descriptor/visuals/color.hpp"

namespace tarvensim_python::vsd {

/// The annotations joined by ", ": "A, B".
constexpr std::string joined_annotations(std::initializer_list<std::string> annotations) {
  std::string out;
  for (const std::string& annotation : annotations) out += (out.empty() ? "" : ", ") + annotation;
  return out;
}

/// The union of the annotations, each type once, in order: "A | B"; an optional one is
/// its type and None ("Optional[str]" and "str" give "str | None").
constexpr std::string union_annotation(std::initializer_list<std::string> annotations) {
  std::vector<std::string> seen;
  auto add = [&](const std::string& type) {
    if (std::find(seen.begin(), seen.end(), type) == seen.end()) seen.push_back(type);
  };
  constexpr std::string_view optional = "Optional[";
  for (const std::string& annotation : annotations) {
    if (annotation.starts_with(optional)) {
      add(annotation.substr(optional.size(), annotation.size() - optional.size() - 1));
      add("None");
    } else {
      add(annotation);
    }
  }
  std::string out;
  for (const std::string& annotation : seen) out += (out.empty() ? "" : " | ") + annotation;
  return out;
}

/// NumPy's name of a scalar's dtype: "float32", "uint32".
template <class S>
constexpr std::string dtype_name() {
  static_assert(std::is_arithmetic_v<S> && !std::is_same_v<S, bool>);
  const std::string bits = sizeof(S) == 1 ? "8" : sizeof(S) == 2 ? "16" : sizeof(S) == 4 ? "32" : "64";
  if constexpr (std::is_floating_point_v<S>) return "float" + bits;
  return (std::is_signed_v<S> ? "int" : "uint") + bits;
}

template <class S>
constexpr std::string array_annotation() {
  return "numpy.typing.NDArray[numpy." + dtype_name<S>() + "]";
}

/// What a read of a field of type T gives.
template <class T>
constexpr std::string value_annotation() {
  namespace serde = velkora_scene_descriptor::serde;
  if constexpr (std::is_same_v<T, bool>) {
    return "bool";
  } else if constexpr (std::is_floating_point_v<T>) {
    return "float";
  } else if constexpr (std::is_integral_v<T>) {
    return "int";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "str";
  } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
    return "pathlib.Path";
  } else if constexpr (std::is_same_v<T, velkora_scene_descriptor::visuals::Color>) {
    return "list[float]";
  } else if constexpr (serde::Optional<T>) {
    return "Optional[" + value_annotation<typename T::value_type>() + "]";
  } else if constexpr (serde::MatrixArray<T>) {
    return array_annotation<typename serde::MatrixArrayTraits<T>::Scalar>();
  } else if constexpr (serde::List<T>) {
    using E = typename T::value_type;
    if constexpr (std::is_arithmetic_v<E>) {
      return array_annotation<E>();
    } else if constexpr (serde::MatrixArray<E>) {
      return array_annotation<typename serde::MatrixArrayTraits<E>::Scalar>();
    } else {
      return "list[" + value_annotation<E>() + "]";
    }
  } else if constexpr (serde::FixedArray<T>) {
    return "list[" + value_annotation<typename T::value_type>() + "]";
  } else if constexpr (serde::Set<T>) {
    return "set[" + value_annotation<typename T::value_type>() + "]";
  } else if constexpr (serde::NameMap<T>) {
    return "dict[str, " + value_annotation<typename T::mapped_type>() + "]";
  } else {
    return std::string(serde::declaration_of<T>().name);
  }
}

/// Lists a draft stores as one array: of numbers, or of vectors (rows).
template <class T>
concept ListOfStoredArrays =
    velkora_scene_descriptor::serde::List<T> && (std::is_arithmetic_v<typename T::value_type> ||
                                                 velkora_scene_descriptor::serde::MatrixArray<typename T::value_type>);
template <class T>
concept ListOfFixedArrays =
    velkora_scene_descriptor::serde::List<T> && velkora_scene_descriptor::serde::FixedArray<typename T::value_type>;

/// What an argument of a field of type T takes (vsd/argument_values.hpp): None for an
/// optional or a set (the empty set), any array-like for a stored array, any sequence
/// for a fixed-length list or a list of them.
template <class T>
constexpr std::string argument_annotation() {
  namespace serde = velkora_scene_descriptor::serde;
  if constexpr (serde::Optional<T>) {
    return "Optional[" + argument_annotation<typename T::value_type>() + "]";
  } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
    return binding_kit::kPathAnnotation;
  } else if constexpr (serde::MatrixArray<T>) {
    return "numpy.typing.ArrayLike";
  } else if constexpr (ListOfStoredArrays<T>) {
    return "numpy.typing.ArrayLike";
  } else if constexpr (std::is_same_v<T, velkora_scene_descriptor::visuals::Color>) {
    return "Sequence[float]";
  } else if constexpr (serde::FixedArray<T> || ListOfFixedArrays<T>) {
    return "Sequence[" + argument_annotation<typename T::value_type>() + "]";
  } else if constexpr (serde::Set<T>) {
    return "Optional[" + value_annotation<T>() + "]";
  } else {
    return value_annotation<T>();
  }
}

/// A compile-time text of exactly its length, for binding_kit::TypedArgument.
template <auto Annotation>
constexpr auto kAnnotationText = [] {
  binding_kit::TypeText<Annotation().size() + 1> out;
  const std::string text = Annotation();
  std::copy_n(text.data(), text.size(), out.text);
  return out;
}();

/// A value shown in signatures as a read of a T gives it.
template <class T>
using ValueOf = binding_kit::TypedArgument<kAnnotationText<&value_annotation<T>>>;
/// An argument shown in signatures as taking what a field of type T takes.
template <class T>
using ArgumentOf = binding_kit::TypedArgument<kAnnotationText<&argument_annotation<T>>>;

}  // namespace tarvensim_python::vsd
