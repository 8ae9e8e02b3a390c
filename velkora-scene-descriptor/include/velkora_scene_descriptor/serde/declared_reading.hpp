#pragma once

// The parts of reading declared records and enumerations that do not depend on the
// document format: walking a declaration's fields or variants, the field table of a
// record, resolving absent fields, and making a variant from its index.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "velkora_scene_descriptor/serde/data_errors.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/serde/field_table.hpp"
#include "velkora_scene_descriptor/serde/read_error.hpp"
#include "velkora_scene_descriptor/serde/value_kind.hpp"

namespace velkora_scene_descriptor::serde::read_detail {

template <class T>
ReadResult<T> fail(ReadError err) {
  return std::unexpected(std::move(err));
}

/// Calls `visit(std::integral_constant<std::size_t, I>)` for I = 0, 1, ... of the
/// declared fields or variants until one returns true; whether one did.
template <class List, class Visit>
bool visit_until(Visit&& visit) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (visit(std::integral_constant<std::size_t, I>{}) || ...);
  }(std::make_index_sequence<std::remove_cvref_t<List>::size>{});
}

// ---- records (walked through their field tables, field_table.hpp) -----------------

/// The member of field I inside `owner`, the record the field belongs to.
template <class Src, std::size_t I>
void* member_of(void* owner) {
  using F = field_type_at<Src, I>;
  return &(static_cast<typename F::record_type*>(owner)->*(field_at<Src, I>.member));
}

/// Sets a defaulted field's member to its default.
template <class Src, std::size_t I>
void assign_own_default(void* member) {
  using F = field_type_at<Src, I>;
  *static_cast<typename F::value_type*>(member) = field_at<Src, I>.default_value();
}

/// Sets an optional member to none.
template <Optional T>
void assign_none(void* member) {
  *static_cast<T*>(member) = std::nullopt;
}

/// What every reader knows of a field, whatever the document form.
struct ErasedField {
  std::string_view key;
  FieldRule rule;
  /// The member inside the record.
  void* (*member)(void* owner);
  /// Sets a defaulted field's default; null for other fields.
  void (*own_default)(void* member);
  /// Sets none: an optional read by its type, when its key is absent; null otherwise.
  void (*none_when_key_absent)(void* member);
};

template <class Src, std::size_t I>
constexpr ErasedField erased_field() {
  using F = field_type_at<Src, I>;
  using T = typename F::value_type;
  constexpr const F& f = field_at<Src, I>;
  ErasedField erased{f.key, f.rule, &member_of<Src, I>, nullptr, nullptr};
  if constexpr (f.rule == FieldRule::Defaulted) erased.own_default = &assign_own_default<Src, I>;
  if constexpr (Optional<T> && std::is_same_v<typename F::reader_type, TypeReader>) {
    erased.none_when_key_absent = &assign_none<T>;
  }
  return erased;
}

/// The number of fields a document holds (the unkeyed ones are never read).
template <class Entry>
std::size_t keyed_count(std::span<const Entry> fields) {
  return static_cast<std::size_t>(
      std::ranges::count_if(fields, [](const Entry& f) { return f.field.rule != FieldRule::Unkeyed; }));
}

/// The absent field `f` of `owner`: its own default, else the record default (the
/// value `owner` was built with), else, for an absent key only, none for an optional
/// read by its type. False when the field cannot be left out.
inline bool complete_absent(void* owner, const ErasedField& f, bool record_default, bool absent_key) {
  if (f.own_default) {
    f.own_default(f.member(owner));
    return true;
  }
  if (record_default) return true;
  if (absent_key && f.none_when_key_absent) {
    f.none_when_key_absent(f.member(owner));
    return true;
  }
  return false;
}

/// After the entries of a map form: each keyed field not `seen` completed in
/// declaration order; "missing field `k`" for the first that cannot be left out.
template <class Entry>
std::optional<ReadError> complete_unseen(void* owner, std::span<const Entry> fields, std::span<const bool> seen,
                                         bool record_default) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const ErasedField& f = fields[i].field;
    if (f.rule == FieldRule::Unkeyed || seen[i]) continue;
    if (!complete_absent(owner, f, record_default, true)) return missing_field(f.key);
  }
  return std::nullopt;
}

// ---- enumerations -----------------------------------------------------------------

inline std::string_view kind_expecting(VariantKind kind) {
  switch (kind) {
    case VariantKind::Unit: return "unit variant";
    case VariantKind::Newtype: return "newtype variant";
    case VariantKind::Tuple: return "tuple variant";
    case VariantKind::Struct: return "struct variant";
  }
  return "";
}

/// "{prefix}{E}::{V}", as in "struct variant ConstraintForceModel::Hard".
inline std::string fmt_variant(std::string_view prefix, std::string_view enum_name, std::string_view variant) {
  return std::string(prefix) + std::string(enum_name) + "::" + std::string(variant);
}

/// The names of E's variants, in index order.
template <DeclaredVariantEnum E>
inline constexpr auto variant_names = tarven_utils::flat_apply(
    [](const auto&... v) { return std::array<std::string_view, sizeof...(v)>{v.name...}; },
    declaration_of<E>().variants);

/// `make(index, variant)` for variant `i` of E, `index` its std::integral_constant.
template <DeclaredVariantEnum E, class Make>
ReadResult<E> with_variant(std::size_t i, Make&& make) {
  static constexpr auto decl = declaration_of<E>();
  ReadResult<E> value = fail<E>(ReadError{});
  visit_until<decltype(decl.variants)>([&](auto index) {
    if (decltype(index)::value != i) return false;
    value = make(index, tarven_utils::flat_get<decltype(index)::value>(decl.variants));
    return true;
  });
  return value;
}

/// Variant `i` of E given by its bare tag: a unit variant, or "invalid type: unit
/// variant, expected {kind} variant" for a variant that holds a payload.
template <DeclaredVariantEnum E>
ReadResult<E> unit_variant_of(std::size_t i) {
  return with_variant<E>(i, [](auto index, const auto& variant) -> ReadResult<E> {
    using V = std::remove_cvref_t<decltype(variant)>;
    if constexpr (V::kind == VariantKind::Unit) {
      return E(std::in_place_index<decltype(index)::value>, typename V::alternative{});
    } else {
      return fail<E>(invalid_type(found::unit_variant, kind_expecting(V::kind)));
    }
  });
}

}  // namespace velkora_scene_descriptor::serde::read_detail
