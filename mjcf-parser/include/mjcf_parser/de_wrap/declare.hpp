#pragma once

// Declarations of the MJCF element records, keyword enumerations and tagged child
// families. Each type is declared once, next to its definition, by a function found
// through argument-dependent lookup:
//
//   inline auto mjcf_declaration(std::type_identity<Geom>) {
//     return decl::element<Geom>("Geom", decl::key("@name", &Geom::name), ...);
//   }
//
// The one generic element reader (reader.hpp) reads every declared type from that
// declaration alone; merge and default-application code can walk the same keys with
// `for_each_key`.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tarven_utils/flat_tuple.hpp"

namespace mjcf_parser::decl {

/// Marks a key whose absence follows the member type (none, empty list, required).
struct NoDefault {};

/// Marks a key that must be present whatever its member type (a list key whose
/// absence is "missing field `{}`" rather than an empty list).
struct Required {};

/// One key of an element record: its text ("@name", "geom", "$value", "@__info"), the
/// member it fills and its default (NoDefault, a value, or a callable giving it).
template <class R, class M, class D>
struct Key {
  using record_type = R;
  using member_type = M;
  using default_type = D;

  std::string_view text;
  M R::*member;
  D default_value;

  static constexpr bool has_default = !std::is_same_v<D, NoDefault> && !std::is_same_v<D, Required>;
  static constexpr bool required = std::is_same_v<D, Required>;

  /// The default as a value of the member type.
  M make_default() const {
    if constexpr (std::is_invocable_v<const D&>) {
      return M(default_value());
    } else {
      return M(default_value);
    }
  }
};

template <class R, class M>
constexpr Key<R, M, NoDefault> key(std::string_view text, M R::*member) {
  return {text, member, {}};
}

template <class R, class M, class D>
constexpr Key<R, M, D> key(std::string_view text, M R::*member, D default_value) {
  return {text, member, std::move(default_value)};
}

template <class R, class M>
constexpr Key<R, M, Required> required_key(std::string_view text, M R::*member) {
  return {text, member, {}};
}

template <class R, class... Keys>
struct ElementDecl {
  std::string_view name;
  tarven_utils::FlatTuple<Keys...> keys;
};

template <class R, class... Keys>
constexpr ElementDecl<R, Keys...> element(std::string_view name, Keys... keys) {
  static_assert((std::is_same_v<typename Keys::record_type, R> && ...), "every key must belong to the record");
  return {name, tarven_utils::make_flat_tuple(std::move(keys)...)};
}

template <class E>
struct Word {
  std::string_view text;
  E value;
};

template <class E>
constexpr Word<E> word(std::string_view text, E value) {
  return {text, value};
}

template <class E, std::size_t N>
struct KeywordsDecl {
  std::string_view name;
  std::array<Word<E>, N> words;
  std::optional<E> fallback;  // the catch-all value of an enumeration that takes any word
};

template <class E, class... W>
constexpr KeywordsDecl<E, sizeof...(W)> keywords(std::string_view name, W... words) {
  return {name, {Word<E>(words)...}, std::nullopt};
}

template <class E, class... W>
constexpr KeywordsDecl<E, sizeof...(W)> keywords_or(std::string_view name, E fallback, W... words) {
  return {name, {Word<E>(words)...}, fallback};
}

/// One tag of a tagged family: the child element `text` is read as the record P.
template <class P>
struct Tag {
  using payload_type = P;
  std::string_view text;
};

template <class P>
constexpr Tag<P> tag(std::string_view text) {
  return {text};
}

template <class V, class... Tags>
struct TaggedDecl {
  std::string_view name;
  tarven_utils::FlatTuple<Tags...> tags;
};

template <class V, class... Tags>
constexpr TaggedDecl<V, Tags...> tagged(std::string_view name, Tags... tags) {
  static_assert((std::is_constructible_v<V, typename Tags::payload_type&&> && ...),
                "a tagged family must be constructible from each payload");
  return {name, tarven_utils::make_flat_tuple(std::move(tags)...)};
}

// ---- classification -------------------------------------------------------

template <class T>
concept Declared = requires { mjcf_declaration(std::type_identity<T>{}); };

template <class T>
struct IsElementDecl : std::false_type {};
template <class R, class... K>
struct IsElementDecl<ElementDecl<R, K...>> : std::true_type {};

template <class T>
struct IsKeywordsDecl : std::false_type {};
template <class E, std::size_t N>
struct IsKeywordsDecl<KeywordsDecl<E, N>> : std::true_type {};

template <class T>
struct IsTaggedDecl : std::false_type {};
template <class V, class... T>
struct IsTaggedDecl<TaggedDecl<V, T...>> : std::true_type {};

template <class T>
using DeclOf = decltype(mjcf_declaration(std::type_identity<T>{}));

template <class T>
concept Element = Declared<T> && IsElementDecl<DeclOf<T>>::value;
template <class T>
concept Keyword = Declared<T> && IsKeywordsDecl<DeclOf<T>>::value;
template <class T>
concept TaggedFamily = Declared<T> && IsTaggedDecl<DeclOf<T>>::value;

/// The declaration of T, made once.
template <Declared T>
const DeclOf<T>& declaration() {
  static const DeclOf<T> value = mjcf_declaration(std::type_identity<T>{});
  return value;
}

/// The record, enumeration or family name given in T's declaration.
template <Declared T>
std::string_view record_name() {
  return declaration<T>().name;
}

/// Calls `f(key_text, member_pointer)` for every key of R, in declaration order.
template <Element R, class F>
void for_each_key(F&& f) {
  tarven_utils::flat_apply([&](const auto&... keys) { (f(keys.text, keys.member), ...); }, declaration<R>().keys);
}

}  // namespace mjcf_parser::decl
