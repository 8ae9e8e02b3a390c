#pragma once

// The type annotation of a field as the generated type stubs show it: "float",
// "typing.Optional[Inertia]", "builtins.list[Geometry]", "numpy.ndarray", ...
// Drafts, enumerations and wrappers are named by their class in tarvensim.vsd.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <type_traits>

#include <fmt/core.h>

#include "velkora_scene_descriptor/serde/value_kind.hpp"
#include "velkora_scene_descriptor/visuals/color.hpp"

namespace tarvensim_python::vsd {

template <class T>
std::string stub_annotation() {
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
    return "builtins.list[float]";
  } else if constexpr (serde::Optional<T>) {
    return fmt::format("typing.Optional[{}]", stub_annotation<typename T::value_type>());
  } else if constexpr (serde::MatrixArray<T>) {
    return "numpy.ndarray";
  } else if constexpr (serde::List<T>) {
    using E = typename T::value_type;
    if constexpr (std::is_arithmetic_v<E> || serde::MatrixArray<E>) {
      return "numpy.ndarray";
    } else {
      return fmt::format("builtins.list[{}]", stub_annotation<E>());
    }
  } else if constexpr (serde::FixedArray<T>) {
    return fmt::format("builtins.list[{}]", stub_annotation<typename T::value_type>());
  } else if constexpr (serde::Set<T>) {
    return fmt::format("builtins.set[{}]", stub_annotation<typename T::value_type>());
  } else if constexpr (serde::NameMap<T>) {
    return fmt::format("builtins.dict[str, {}]", stub_annotation<typename T::mapped_type>());
  } else {
    return std::string(serde::declaration_of<T>().name);
  }
}

}  // namespace tarvensim_python::vsd
