#pragma once

// The Python-only facts of a class, one table row per class: its docstring, whether
// the module lists it, the fields that have no attribute (kept in the draft as native
// values), whether a wrapper defines `__eq__`, whether the class has a keyword
// constructor instead of the no-argument one, the check that constructor runs on the
// built record, the attribute docstrings and the docstrings the type stubs show under
// enumeration members. Rows are checked at compile time against the class's
// declaration (`check_facts`).

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "binding_kit/stub_records.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"

namespace tarvensim_python::vsd {

/// The docstring of the attribute of field `key`.
struct FieldDoc {
  std::string_view key;
  const char* doc;
};

/// The default row: listed, no docstring, every field an attribute, no `__eq__`.
template <class T>
struct ClassFacts {
  static constexpr const char* doc = nullptr;
  static constexpr bool registered = true;
  static constexpr std::array<std::string_view, 0> hidden_fields{};
  static constexpr bool has_eq = false;
  static constexpr bool keyword_constructor = false;
  /// Records whose repr is the native record's debug text instead of the draft's.
  static constexpr bool record_repr = false;
  /// A callable that raises when a record built from constructor arguments is refused.
  static constexpr std::nullptr_t construction_check = nullptr;
  static constexpr std::array<FieldDoc, 0> field_docs{};
  /// Wrappers: the docstrings of variant constructors (keyed by method name), after
  /// their signature line, and of `value`.
  static constexpr std::array<FieldDoc, 0> method_docs{};
  static constexpr const char* value_doc = nullptr;
  /// Plain enumerations: the stub docstrings of members, keyed by Python name.
  static constexpr std::array<binding_kit::MemberDoc, 0> member_docs{};
};

/// Classes made on first use and not listed in the module.
template <class T>
struct UnlistedRow : ClassFacts<void> {
  static constexpr bool registered = false;
};

/// Wrappers that compare by value.
struct ComparedRow : ClassFacts<void> {
  static constexpr bool has_eq = true;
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

/// The docstring under `key` in one of a row's tables, or null when it gives none.
template <std::size_t N>
constexpr const char* doc_under(const std::array<FieldDoc, N>& docs, std::string_view key) {
  for (const FieldDoc& entry : docs) {
    if (entry.key == key) return entry.doc;
  }
  return nullptr;
}

/// The docstring of the attribute of R's field `key`, or null when the row gives none.
template <class R>
constexpr const char* field_doc(std::string_view key) {
  return doc_under(ClassFacts<R>::field_docs, key);
}

/// Whether the plain enumeration E has a member whose Python name is `name` (a
/// declared `None` is `None_` in Python).
template <velkora_scene_descriptor::serde::DeclaredUnitEnum E>
consteval bool has_member(std::string_view name) {
  for (std::string_view declared : velkora_scene_descriptor::serde::declaration_of<E>().declared_names) {
    if (declared == name || (declared == "None" && name == "None_")) return true;
  }
  return false;
}

/// Every hidden or documented field of a record's row names one of its declared
/// fields, every documented member of a plain enumeration's row one of its members,
/// and only a keyword constructor has a construction check.
template <class T>
consteval bool check_facts() {
  constexpr bool checks = !std::is_null_pointer_v<std::remove_cv_t<decltype(ClassFacts<T>::construction_check)>>;
  if constexpr (velkora_scene_descriptor::serde::DeclaredRecord<T>) {
    for (std::string_view hidden : ClassFacts<T>::hidden_fields) {
      if (!has_field<T>(hidden)) return false;
    }
    for (const FieldDoc& entry : ClassFacts<T>::field_docs) {
      if (!has_field<T>(entry.key)) return false;
    }
    return (!checks || ClassFacts<T>::keyword_constructor) && ClassFacts<T>::member_docs.empty();
  } else {
    if constexpr (velkora_scene_descriptor::serde::DeclaredUnitEnum<T>) {
      for (const binding_kit::MemberDoc& entry : ClassFacts<T>::member_docs) {
        if (!has_member<T>(entry.name)) return false;
      }
    } else if (!ClassFacts<T>::member_docs.empty()) {
      return false;
    }
    return ClassFacts<T>::hidden_fields.empty() && !ClassFacts<T>::keyword_constructor && !checks &&
           ClassFacts<T>::field_docs.empty() && !ClassFacts<T>::record_repr;
  }
}

/// Records have no variant constructors and no `value`.
template <class T>
consteval bool check_wrapper_facts() {
  if constexpr (velkora_scene_descriptor::serde::DeclaredRecord<T>) {
    return ClassFacts<T>::method_docs.empty() && ClassFacts<T>::value_doc == nullptr;
  } else {
    return true;
  }
}

}  // namespace tarvensim_python::vsd
