#pragma once

// The parts of reading declared records and enumerations that do not depend on the
// document format: walking a declaration's fields or variants, resolving absent
// fields, and making a variant from its index.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "velkora_scene_descriptor/serde/data_errors.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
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

// ---- records --------------------------------------------------------------------

template <class Fields>
constexpr std::size_t keyed_count(const Fields& fields) {
  return tarven_utils::flat_apply(
      [](const auto&... f) { return ((f.rule != FieldRule::Unkeyed ? 1u : 0u) + ... + 0u); }, fields);
}

/// The absent field `f` of `result`: its own default, else the record default (the
/// value `result` was built with), else, for an absent key only, none for an
/// optional read by its type. False when the field cannot be left out.
template <class A, class F>
bool complete_absent(A& result, const F& f, bool record_default, bool absent_key) {
  using T = typename F::value_type;
  if (f.rule == FieldRule::Defaulted) {
    result.*(f.member) = f.default_value();
    return true;
  }
  if (record_default) return true;
  if constexpr (Optional<T> && std::is_same_v<typename F::reader_type, TypeReader>) {
    if (absent_key) {
      result.*(f.member) = std::nullopt;
      return true;
    }
  }
  return false;
}

/// After the entries of a map form: each keyed field not `seen` completed in
/// declaration order; "missing field `k`" for the first that cannot be left out.
template <class A, class Fields>
std::optional<ReadError> complete_unseen(A& result, const Fields& fields,
                                         const std::array<bool, Fields::size>& seen,
                                         bool record_default) {
  std::optional<ReadError> missing;
  visit_until<Fields>([&](auto index) {
    const auto& f = tarven_utils::flat_get<decltype(index)::value>(fields);
    if (f.rule == FieldRule::Unkeyed || seen[decltype(index)::value]) return false;
    if (complete_absent(result, f, record_default, true)) return false;
    missing = missing_field(f.key);
    return true;
  });
  return missing;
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
