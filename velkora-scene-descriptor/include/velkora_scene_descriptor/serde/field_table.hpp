#pragma once

// A declared record's fields as a table walked at run time.
//
// The readers and the debug text of a record walk a table built from its declaration:
// one entry per field, in declaration order, holding the field's key and plain
// functions that reach its member (declared_reading.hpp, json.hpp, msgpack.hpp,
// debug_text.hpp). The walks are compiled once, in the library, and the functions
// that read or render a value are shared by every field of that value type, so a
// record's compiled forms are little more than its tables. Walking the declaration's
// fields at compile time instead made every record's reader a copy of the whole walk
// for each field and document form: the files compiling the scene descriptor's forms
// took most of a minute each.

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "tarven_utils/flat_tuple.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::serde {

/// The declaration of T, as an object of static storage the tables' functions refer to.
template <Declared T>
inline constexpr auto stored_declaration = declaration_of<T>();

/// Where the fields of a table are declared: the fields of record R ...
template <class R>
struct RecordFields {
  static constexpr const auto& fields() { return stored_declaration<R>.fields; }
};

/// ... or those of struct variant V of enumeration E.
template <class E, std::size_t V>
struct VariantFields {
  static constexpr const auto& fields() { return tarven_utils::flat_get<V>(stored_declaration<E>.variants).fields; }
};

/// Field I of the fields `Src` names, and its type.
template <class Src, std::size_t I>
inline constexpr const auto& field_at = tarven_utils::flat_get<I>(Src::fields());

template <class Src, std::size_t I>
using field_type_at = std::remove_cvref_t<decltype(field_at<Src, I>)>;

/// The fields `Src` names as a table of `Entry`, entry I made by `make.operator()<I>()`.
template <class Src, class Entry, class Make>
constexpr auto field_table(Make make) {
  using Fields = std::remove_cvref_t<decltype(Src::fields())>;
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Entry, sizeof...(I)>{make.template operator()<I>()...};
  }(std::make_index_sequence<Fields::size>{});
}

}  // namespace velkora_scene_descriptor::serde
