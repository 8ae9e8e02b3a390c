#pragma once

// The Python-only facts of a class, one table row per class: its docstring, whether
// the module lists it, the fields that have no attribute (kept in the draft as native
// values), whether a wrapper defines `__eq__`, and whether the class has a keyword
// constructor instead of the no-argument one. Rows are checked at compile time
// against the class's declaration (`check_facts`).

#include <array>
#include <string_view>

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace tarvensim_python::vsd {

/// The default row: listed, no docstring, every field an attribute, no `__eq__`.
template <class T>
struct ClassFacts {
  static constexpr const char* doc = nullptr;
  static constexpr bool registered = true;
  static constexpr std::array<std::string_view, 0> hidden_fields{};
  static constexpr bool has_eq = false;
  static constexpr bool keyword_constructor = false;
};

/// Whether the declaration of R has a field named `key`.
template <class R>
consteval bool has_field(std::string_view key) {
  constexpr auto decl = velkora_scene_descriptor::serde::declaration_of<R>();
  return tarven_utils::flat_apply([&](const auto&... f) { return ((f.key == key) || ...); }, decl.fields);
}

/// Whether field `key` of R has no attribute.
template <class R>
constexpr bool is_hidden(std::string_view key) {
  for (std::string_view hidden : ClassFacts<R>::hidden_fields) {
    if (hidden == key) return true;
  }
  return false;
}

/// Every hidden field of a record's row names one of its declared fields.
template <class T>
consteval bool check_facts() {
  if constexpr (velkora_scene_descriptor::serde::DeclaredRecord<T>) {
    for (std::string_view hidden : ClassFacts<T>::hidden_fields) {
      if (!has_field<T>(hidden)) return false;
    }
    return true;
  } else {
    return ClassFacts<T>::hidden_fields.empty() && !ClassFacts<T>::keyword_constructor;
  }
}

}  // namespace tarvensim_python::vsd
