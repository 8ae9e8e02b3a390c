#pragma once

// Declaring a scene-descriptor record or enumeration once.
//
// A type T is declared by a constexpr function found by argument-dependent lookup,
// written next to the type (in its namespace, or as a hidden friend):
//
//   constexpr auto serde_declaration(std::type_identity<T>) { return serde::record<T>(...); }
//
// It returns one of these declarations:
//
//   record<R>("Name", fields...)               struct in map or sequence form
//   record_with_default<R>("Name", fields...)  the same, every absent field taken from R{}
//   newtype_record<R>("Name", &R::inner)       one wrapped value, written as that value alone
//   unit_enum<E>("Name", "A", "B", ...)        enum class whose enumerators are 0, 1, ... in order
//   renamed_unit_enum<E>("Name", renamed("A", "a"), ...)
//                                              the same, each variant written under another
//                                              name in documents (the debug text keeps "A")
//   variant_enum<E>("Name", variants...)       E is, or publicly derives from,
//                                              std::variant<Alt0, Alt1, ...> in declaration order
//
// Fields, in declaration order (that order is the sequence form and the debug text order):
//
//   field("key", &R::member)             absent: R{}'s value under a record default;
//                                        otherwise none for a std::optional member, else
//                                        "missing field" (map form) / "invalid length" (sequence)
//   defaulted("key", &R::member)         absent: the member type's value-initialised default
//   defaulted("key", &R::member, v)      absent: v, or v() when v is callable
//   unkeyed("name", &R::member)          never read (keeps R{}'s value); shown in the debug text
//   read_with("key", &R::member, reader) read by `reader.read_json(JsonReader&)` (a
//                                        ReadResult of the member type) instead of by the
//                                        member's type; absent: R{}'s value under a record
//                                        default, else "missing field" / "invalid length",
//                                        a std::optional member included
//
// Variants of a variant_enum, one per alternative of E's std::variant, same order:
//
//   unit_variant<A>("Name")                       A is an empty struct
//   newtype_variant("Name", &A::value)            one payload value
//   tuple_variant("Name", &A::first, &A::second)  a fixed-length array of values
//   struct_variant<A>("Name", fields...)          named fields, read like a record

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "tarven_utils/flat_tuple.hpp"

namespace velkora_scene_descriptor::serde {

/// How a field is resolved when its key is absent (see the header comment).
enum class FieldRule : std::uint8_t { Plain, Defaulted, Unkeyed };

/// Marks a defaulted field whose default is its type's value-initialised value.
struct ValueInitialised {};

/// Marks a field read by the reader of its member type.
struct TypeReader {};

template <class R, class T, class D = ValueInitialised, class Via = TypeReader>
struct Field {
  using record_type = R;
  using value_type = T;
  using reader_type = Via;

  std::string_view key;
  T R::*member;
  FieldRule rule;
  D given_default;
  /// The field's own value reader, or TypeReader.
  Via reader;

  /// The value of an absent defaulted field.
  T default_value() const {
    if constexpr (std::is_same_v<D, ValueInitialised>) {
      return T{};
    } else if constexpr (std::is_invocable_v<const D&>) {
      return T(given_default());
    } else {
      return T(given_default);
    }
  }
};

template <class R, class T>
constexpr Field<R, T> field(std::string_view key, T R::*member) {
  return {key, member, FieldRule::Plain, {}, {}};
}

template <class R, class T>
constexpr Field<R, T> defaulted(std::string_view key, T R::*member) {
  return {key, member, FieldRule::Defaulted, {}, {}};
}

template <class R, class T, class D>
constexpr Field<R, T, D> defaulted(std::string_view key, T R::*member, D value_or_maker) {
  return {key, member, FieldRule::Defaulted, value_or_maker, {}};
}

template <class R, class T>
constexpr Field<R, T> unkeyed(std::string_view name, T R::*member) {
  return {name, member, FieldRule::Unkeyed, {}, {}};
}

template <class R, class T, class Via>
constexpr Field<R, T, ValueInitialised, Via> read_with(std::string_view key, T R::*member, Via reader) {
  return {key, member, FieldRule::Plain, {}, reader};
}

template <class R, class... F>
struct RecordDecl {
  using type = R;
  std::string_view name;
  bool has_record_default;
  tarven_utils::FlatTuple<F...> fields;
};

template <class R, class... F>
constexpr RecordDecl<R, F...> record(std::string_view name, F... fields) {
  static_assert((std::is_same_v<typename F::record_type, R> && ...), "a field of another record");
  return {name, false, tarven_utils::make_flat_tuple(fields...)};
}

template <class R, class... F>
constexpr RecordDecl<R, F...> record_with_default(std::string_view name, F... fields) {
  static_assert((std::is_same_v<typename F::record_type, R> && ...), "a field of another record");
  return {name, true, tarven_utils::make_flat_tuple(fields...)};
}

template <class R, class T>
struct NewtypeDecl {
  using type = R;
  using value_type = T;
  std::string_view name;
  T R::*member;
};

template <class R, class T>
constexpr NewtypeDecl<R, T> newtype_record(std::string_view name, T R::*member) {
  return {name, member};
}

template <class E, std::size_t N>
struct UnitEnumDecl {
  using type = E;
  std::string_view name;
  /// The variant names documents use.
  std::array<std::string_view, N> variants;
  /// The variant names as declared, which the debug text shows; the same as `variants`
  /// unless the enumeration is renamed in documents.
  std::array<std::string_view, N> declared_names;
};

template <class E, class... S>
constexpr UnitEnumDecl<E, sizeof...(S)> unit_enum(std::string_view name, S... variant_names) {
  static_assert(std::is_enum_v<E>);
  return {name, {std::string_view(variant_names)...}, {std::string_view(variant_names)...}};
}

/// A unit variant whose name in documents differs from its declared name.
struct RenamedVariant {
  std::string_view declared;
  std::string_view in_documents;
};

constexpr RenamedVariant renamed(std::string_view declared, std::string_view in_documents) {
  return {declared, in_documents};
}

template <class E, class... R>
constexpr UnitEnumDecl<E, sizeof...(R)> renamed_unit_enum(std::string_view name, R... variants) {
  static_assert(std::is_enum_v<E>);
  static_assert((std::is_same_v<R, RenamedVariant> && ...), "every variant given with renamed(...)");
  return {name, {variants.in_documents...}, {variants.declared...}};
}

enum class VariantKind : std::uint8_t { Unit, Newtype, Tuple, Struct };

template <class A>
struct UnitVariant {
  using alternative = A;
  static constexpr VariantKind kind = VariantKind::Unit;
  std::string_view name;
};

template <class A, class T>
struct NewtypeVariant {
  using alternative = A;
  using value_type = T;
  static constexpr VariantKind kind = VariantKind::Newtype;
  std::string_view name;
  T A::*member;
};

template <class A, class... T>
struct TupleVariant {
  using alternative = A;
  static constexpr VariantKind kind = VariantKind::Tuple;
  std::string_view name;
  tarven_utils::FlatTuple<T A::*...> members;
};

template <class A, class... F>
struct StructVariant {
  using alternative = A;
  static constexpr VariantKind kind = VariantKind::Struct;
  std::string_view name;
  tarven_utils::FlatTuple<F...> fields;
};

template <class A>
constexpr UnitVariant<A> unit_variant(std::string_view name) {
  static_assert(std::is_empty_v<A>, "a unit variant holds nothing");
  return {name};
}

template <class A, class T>
constexpr NewtypeVariant<A, T> newtype_variant(std::string_view name, T A::*member) {
  return {name, member};
}

template <class A, class... T>
constexpr TupleVariant<A, T...> tuple_variant(std::string_view name, T A::*... members) {
  return {name, tarven_utils::make_flat_tuple(members...)};
}

template <class A, class... F>
constexpr StructVariant<A, F...> struct_variant(std::string_view name, F... fields) {
  static_assert((std::is_same_v<typename F::record_type, A> && ...), "a field of another variant");
  return {name, tarven_utils::make_flat_tuple(fields...)};
}

namespace detail {
template <class... A>
std::variant<A...> variant_base_of(const std::variant<A...>&);
}  // namespace detail

/// The std::variant that E is or derives from.
template <class E>
using variant_base_t = decltype(detail::variant_base_of(std::declval<const E&>()));

template <class E, class... V>
struct VariantEnumDecl {
  using type = E;
  std::string_view name;
  tarven_utils::FlatTuple<V...> variants;
};

template <class E, class... V>
constexpr VariantEnumDecl<E, V...> variant_enum(std::string_view name, V... variants) {
  using Base = variant_base_t<E>;
  static_assert(std::variant_size_v<Base> == sizeof...(V), "one variant per alternative");
  static_assert([]<std::size_t... I>(std::index_sequence<I...>) {
    return (std::is_same_v<typename V::alternative, std::variant_alternative_t<I, Base>> && ...);
  }(std::index_sequence_for<V...>{}), "variants in the order of the alternatives");
  return {name, tarven_utils::make_flat_tuple(variants...)};
}

// ---- Looking a declaration up -------------------------------------------------------

template <class T>
concept Declared = requires { serde_declaration(std::type_identity<T>{}); };

/// T's declaration (a constant expression).
template <Declared T>
constexpr auto declaration_of() {
  return serde_declaration(std::type_identity<T>{});
}

namespace detail {
template <class D>
struct DeclKind {
  static constexpr int value = -1;
};
template <class R, class... F>
struct DeclKind<RecordDecl<R, F...>> {
  static constexpr int value = 0;
};
template <class R, class T>
struct DeclKind<NewtypeDecl<R, T>> {
  static constexpr int value = 1;
};
template <class E, std::size_t N>
struct DeclKind<UnitEnumDecl<E, N>> {
  static constexpr int value = 2;
};
template <class E, class... V>
struct DeclKind<VariantEnumDecl<E, V...>> {
  static constexpr int value = 3;
};
template <class T>
constexpr int decl_kind() {
  if constexpr (Declared<T>) {
    return DeclKind<decltype(declaration_of<T>())>::value;
  } else {
    return -1;
  }
}
}  // namespace detail

template <class T>
concept DeclaredRecord = detail::decl_kind<T>() == 0;
template <class T>
concept DeclaredNewtype = detail::decl_kind<T>() == 1;
template <class T>
concept DeclaredUnitEnum = detail::decl_kind<T>() == 2;
template <class T>
concept DeclaredVariantEnum = detail::decl_kind<T>() == 3;

}  // namespace velkora_scene_descriptor::serde
