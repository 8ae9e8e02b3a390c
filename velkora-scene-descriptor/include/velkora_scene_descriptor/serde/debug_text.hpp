#pragma once

// The one-line debug rendering of every declared record and enumeration, driven by the
// same declarations as the readers (declare.hpp). Diagnostics only; never read back.
//
//   record                 Name { field: value, field: value }   (no fields: Name)
//   single-value record    Name(value)
//   unit variant           Name (as declared, also where documents spell it otherwise)
//   newtype/tuple variant  Name(value, value)
//   struct variant         Name { field: value }                 (no fields: Name)
//   optional               None / Some(value)
//   list, fixed array      [a, b]
//   set                    {a, b}
//   map                    {"key": value, "key": value}          in key order
//   vector, matrix         [[x, y, z]]: one bracketed list per column
//   quaternion             [x, y, z, w]
//   string, path           "text" with backslash escapes
//   boolean, integer       true, -3
//   float                  shortest round trip with ".0" on whole numbers, exponent form
//                          below 1e-4 and from 1e16, NaN, inf, -inf
//
// Fields appear in declaration order, unkeyed ones included.

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tarven_utils/text.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/serde/field_table.hpp"
#include "velkora_scene_descriptor/serde/value_kind.hpp"

namespace velkora_scene_descriptor::serde {

/// Appends the rendering of `value` to `out`.
template <class T>
void append_debug(std::string& out, const T& value);

/// Appends the rendering of a declared record or enumeration. Only declared here: like
/// its readers, it is compiled once, in the library that declares T (compiled_forms.hpp).
template <Declared T>
void append_declared(std::string& out, const T& value);

/// The rendering of `value`.
template <class T>
std::string debug_text(const T& value) {
  std::string out;
  append_debug(out, value);
  return out;
}

namespace debug_detail {

template <class T>
inline constexpr bool always_false = false;

/// "[a, b]" or "{a, b}" around the elements of a range.
template <class Range>
void append_elements(std::string& out, const Range& range, char open, char close) {
  out += open;
  bool first = true;
  for (const auto& element : range) {
    if (!first) out += ", ";
    first = false;
    append_debug(out, element);
  }
  out += close;
}

/// A quaternion as its components in storage order: [x, y, z, w].
template <class S, int O>
void append_matrix(std::string& out, const Eigen::Quaternion<S, O>& q) {
  append_elements(out, q.coeffs(), '[', ']');
}

/// A matrix column by column, so a 3-vector reads [[x, y, z]].
template <class M>
void append_matrix(std::string& out, const M& m) {
  out += '[';
  for (Eigen::Index c = 0; c < m.cols(); ++c) {
    if (c > 0) out += ", ";
    append_elements(out, m.col(c), '[', ']');
  }
  out += ']';
}

template <class Map>
void append_map(std::string& out, const Map& map) {
  std::vector<const typename Map::value_type*> entries;
  entries.reserve(map.size());
  for (const auto& entry : map) entries.push_back(&entry);
  // A hash map prints in key order too, so that the text is deterministic.
  std::ranges::sort(entries, {}, [](const auto* entry) -> const std::string& { return entry->first; });
  out += '{';
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += ", ";
    append_debug(out, entries[i]->first);
    out += ": ";
    append_debug(out, entries[i]->second);
  }
  out += '}';
}

/// A field of a record's debug-text table (field_table.hpp).
struct DebugField {
  std::string_view key;
  /// Appends the rendering of the field's value in `owner`, the record it belongs to.
  void (*append)(std::string& out, const void* owner);
};

template <class Src, std::size_t I>
void append_member(std::string& out, const void* owner) {
  using F = field_type_at<Src, I>;
  append_debug(out, static_cast<const typename F::record_type*>(owner)->*(field_at<Src, I>.member));
}

template <class Src>
inline constexpr auto debug_fields = field_table<Src, DebugField>(
    []<std::size_t I>() { return DebugField{field_at<Src, I>.key, &append_member<Src, I>}; });

/// "Name { a: 1, b: 2 }", or "Name" without fields: `owner`'s fields (debug_fields.cpp).
void append_field_table(std::string& out, std::string_view name, const void* owner, std::span<const DebugField> fields);

/// Variant `V`, number I of enumeration E, holding alternative `alternative`.
template <class E, std::size_t I, class V>
void append_variant(std::string& out, const V& variant, const typename V::alternative& alternative) {
  if constexpr (V::kind == VariantKind::Unit) {
    out += variant.name;
  } else if constexpr (V::kind == VariantKind::Newtype) {
    out += variant.name;
    out += '(';
    append_debug(out, alternative.*(variant.member));
    out += ')';
  } else if constexpr (V::kind == VariantKind::Tuple) {
    out += variant.name;
    out += '(';
    tarven_utils::flat_apply(
        [&](const auto... member) {
          bool first = true;
          auto one = [&](auto m) {
            if (!first) out += ", ";
            first = false;
            append_debug(out, alternative.*m);
          };
          (one(member), ...);
        },
        variant.members);
    out += ')';
  } else {
    append_field_table(out, variant.name, &alternative, debug_fields<VariantFields<E, I>>);
  }
}

template <DeclaredVariantEnum E>
void append_variant_enum(std::string& out, const E& value) {
  static constexpr auto decl = declaration_of<E>();
  const auto& held = static_cast<const variant_base_t<E>&>(value);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((held.index() == I ? append_variant<E, I>(out, tarven_utils::flat_get<I>(decl.variants), std::get<I>(held))
                        : void()),
     ...);
  }(std::make_index_sequence<std::variant_size_v<variant_base_t<E>>>{});
}

}  // namespace debug_detail

template <class T>
void append_debug(std::string& out, const T& value) {
  using namespace debug_detail;
  if constexpr (std::is_same_v<T, bool> || std::is_floating_point_v<T> || std::is_same_v<T, std::string>) {
    out += tarven_utils::text::debug(value);
  } else if constexpr (Number<T>) {
    out += std::to_string(value);
  } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
    out += tarven_utils::text::debug(value.native());
  } else if constexpr (Optional<T>) {
    if (value) {
      out += "Some(";
      append_debug(out, *value);
      out += ')';
    } else {
      out += "None";
    }
  } else if constexpr (List<T> || FixedArray<T>) {
    append_elements(out, value, '[', ']');
  } else if constexpr (Set<T>) {
    append_elements(out, value, '{', '}');
  } else if constexpr (NameMap<T>) {
    append_map(out, value);
  } else if constexpr (MatrixArray<T>) {
    append_matrix(out, value);
  } else if constexpr (Declared<T>) {
    append_declared(out, value);
  } else {
    static_assert(always_false<T>, "this type has no debug text: declare it (declare.hpp)");
  }
}

}  // namespace velkora_scene_descriptor::serde
