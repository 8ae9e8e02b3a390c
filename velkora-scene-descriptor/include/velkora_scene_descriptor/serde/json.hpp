#pragma once

// Reading declared records and enumerations from JSON.
//
// `from_json<T>(bytes)` reads one document whose root value is a T; `read_json<T>`
// reads one value at the reader's position. Both follow each type's declaration
// (declare.hpp):
//
// - record, object form: keys matched byte for byte after unescaping; unknown keys
//   skipped whole; a known key seen twice is "duplicate field `k`" before its value;
//   after the closing brace each absent field is resolved in declaration order
//   (own default, record default, none for an optional, else "missing field `k`").
// - record, array form: elements in declaration order; a missing trailing element
//   takes the own or record default, else "invalid length i, expected struct R
//   with N elements"; an extra element is "trailing characters".
// - enumeration: a string naming a unit variant, or an object with exactly one key
//   naming the variant and holding its payload (null for a unit variant).
//
// A value reader that gives up puts the reader's position on a content error that
// has none yet; a record or array reader first tries to close its bracket, so such
// an error points at the first non-blank byte after the failing value or key.
// Enumeration and optional readers pass errors on unchanged, except the unknown
// variant error, which is placed at the closing quote of the name.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "velkora_scene_descriptor/serde/data_errors.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/serde/declared_reading.hpp"
#include "velkora_scene_descriptor/serde/json_reader.hpp"
#include "velkora_scene_descriptor/serde/number_visit.hpp"
#include "velkora_scene_descriptor/serde/read_dispatch.hpp"
#include "velkora_scene_descriptor/serde/read_error.hpp"
#include "velkora_scene_descriptor/serde/reader_stack.hpp"
#include "velkora_scene_descriptor/serde/value_kind.hpp"

namespace velkora_scene_descriptor::serde {

template <class T>
ReadResult<T> read_json(JsonReader& de);

/// One whole document holding a T, followed by nothing but whitespace, read with a
/// stack sized for the document's nesting (reader_stack.hpp).
template <class T>
ReadResult<T> from_json(std::string_view bytes) {
  std::optional<ReadResult<T>> value;
  auto ran = run_with_stack(json_nesting(bytes), [&] {
    JsonReader de(bytes);
    value = read_json<T>(de);
    if (!*value) return;
    if (auto end = de.end(); !end) value = std::unexpected(end.error());
  });
  if (!ran) return std::unexpected(ReadError{std::move(ran.error())});
  return std::move(*value);
}

namespace json_detail {

// The format-independent parts of reading declared records and enumerations.
using namespace read_detail;

/// Gives a content error the position at which its value reader gives up.
template <class T>
void place(JsonReader& de, ReadResult<T>& value) {
  if (!value) value.error() = de.fix_position(std::move(value.error()));
}

// ---- scalars ------------------------------------------------------------------

inline ReadResult<bool> read_kind(JsonReader& de, BoolKind) {
  std::optional<std::uint8_t> peek = de.parse_whitespace();
  if (!peek) return fail<bool>(de.error(JsonSyntax::EofWhileParsingValue));
  if (*peek != 't' && *peek != 'f') return fail<bool>(de.peek_invalid_type(bool_expecting));
  de.eat_char();
  const bool truth = *peek == 't';
  if (auto r = de.parse_ident(truth ? "rue" : "alse"); !r) return fail<bool>(r.error());
  return truth;
}

template <Number T>
ReadResult<T> number_as(const JsonNumber& number) {
  switch (number.kind) {
    case JsonNumber::Kind::Unsigned: return visit_unsigned<T>(number.unsigned_value);
    case JsonNumber::Kind::Negative: return visit_signed<T>(number.negative_value);
    case JsonNumber::Kind::Float: break;
  }
  return visit_float<T>(number.float_value);
}

template <Number T>
ReadResult<T> read_kind(JsonReader& de, NumberKind<T>) {
  std::optional<std::uint8_t> peek = de.parse_whitespace();
  if (!peek) return fail<T>(de.error(JsonSyntax::EofWhileParsingValue));
  if (*peek != '-' && (*peek < '0' || *peek > '9')) return fail<T>(de.peek_invalid_type(number_expecting<T>()));
  const bool positive = *peek != '-';
  if (!positive) de.eat_char();
  ReadResult<JsonNumber> number = de.parse_number(positive);
  if (!number) return fail<T>(number.error());
  ReadResult<T> value = number_as<T>(*number);
  place(de, value);
  return value;
}

inline ReadResult<std::string> read_kind(JsonReader& de, TextKind text) {
  std::optional<std::uint8_t> peek = de.parse_whitespace();
  if (!peek) return fail<std::string>(de.error(JsonSyntax::EofWhileParsingValue));
  if (*peek != '"') return fail<std::string>(de.peek_invalid_type(text.expecting));
  de.eat_char();
  return de.parse_str();
}

/// The payload of a unit variant in object form: `null`.
inline ReadResult<void> read_unit(JsonReader& de) {
  std::optional<std::uint8_t> peek = de.parse_whitespace();
  if (!peek) return std::unexpected(de.error(JsonSyntax::EofWhileParsingValue));
  if (*peek == 'n') {
    de.eat_char();
    return de.parse_ident("ull");
  }
  return std::unexpected(de.peek_invalid_type(unit_expecting));
}

// ---- brackets -----------------------------------------------------------------

/// An array read by `visit(has_next)` where `has_next()` tells whether another
/// element follows; anything else is described against `expecting()`.
template <class T, class Expecting, class Visit>
ReadResult<T> read_seq(JsonReader& de, const Expecting& expecting, Visit&& visit) {
  std::optional<std::uint8_t> peek = de.parse_whitespace();
  if (!peek) return fail<T>(de.error(JsonSyntax::EofWhileParsingValue));
  if (*peek != '[') return fail<T>(de.peek_invalid_type(expecting()));
  if (auto r = de.enter_nested(); !r) return fail<T>(r.error());
  de.eat_char();
  bool first = true;
  auto has_next = [&de, &first] { return de.has_next_element(first); };
  ReadResult<T> value = visit(has_next);
  de.leave_nested();
  // The closing bracket is tried even after a failure; the first error wins.
  ReadResult<void> closing = de.end_seq();
  if (value && !closing) value = fail<T>(closing.error());
  place(de, value);
  return value;
}

/// An object read by `visit(next_key)` where `next_key()` gives the next key or none
/// at the closing brace; anything else is described against `expecting()`.
template <class T, class Expecting, class Visit>
ReadResult<T> read_map(JsonReader& de, const Expecting& expecting, Visit&& visit) {
  std::optional<std::uint8_t> peek = de.parse_whitespace();
  if (!peek) return fail<T>(de.error(JsonSyntax::EofWhileParsingValue));
  if (*peek != '{') return fail<T>(de.peek_invalid_type(expecting()));
  if (auto r = de.enter_nested(); !r) return fail<T>(r.error());
  de.eat_char();
  bool first = true;
  auto next_key = [&de, &first] { return de.next_key(first); };
  ReadResult<T> value = visit(next_key);
  de.leave_nested();
  // The closing brace is tried even after a failure; the first error wins.
  ReadResult<void> closing = de.end_map();
  if (value && !closing) value = fail<T>(closing.error());
  place(de, value);
  return value;
}

/// A record-shaped value: object form by `visit_map`, array form by `visit_seq`.
template <class T, class Expecting, class VisitMap, class VisitSeq>
ReadResult<T> read_struct(JsonReader& de, const Expecting& expecting, VisitMap&& visit_map, VisitSeq&& visit_seq) {
  std::optional<std::uint8_t> peek = de.parse_whitespace();
  if (!peek) return fail<T>(de.error(JsonSyntax::EofWhileParsingValue));
  if (*peek == '[') return read_seq<T>(de, expecting, visit_seq);
  if (*peek == '{') return read_map<T>(de, expecting, visit_map);
  return fail<T>(de.peek_invalid_type(expecting()));
}

// ---- records (walked through their field tables, field_table.hpp) -----------------

/// A field of a record's JSON table.
struct JsonField {
  ErasedField field;
  /// Reads the field's value into its member.
  ReadResult<void> (*read)(JsonReader& de, void* member);
};

/// Reads a T into `member`, by T's reader.
template <class T>
ReadResult<void> read_json_into(JsonReader& de, void* member) {
  ReadResult<T> value = read_json<T>(de);
  if (!value) return fail<void>(std::move(value.error()));
  *static_cast<T*>(member) = std::move(*value);
  return {};
}

/// Reads field I's value into its member, by the reader the declaration names.
template <class Src, std::size_t I>
ReadResult<void> read_json_with(JsonReader& de, void* member) {
  using T = typename field_type_at<Src, I>::value_type;
  ReadResult<T> value = field_at<Src, I>.reader.read_json(de);
  if (!value) return fail<void>(std::move(value.error()));
  *static_cast<T*>(member) = std::move(*value);
  return {};
}

template <class Src>
inline constexpr auto json_fields = field_table<Src, JsonField>([]<std::size_t I>() {
  using F = field_type_at<Src, I>;
  if constexpr (std::is_same_v<typename F::reader_type, TypeReader>) {
    return JsonField{erased_field<Src, I>(), &read_json_into<typename F::value_type>};
  } else {
    return JsonField{erased_field<Src, I>(), &read_json_with<Src, I>};
  }
});

/// The fields of `owner`, a record or struct variant named `prefix` + `name` ("struct
/// R", "struct variant E::V"), in object or array form; `seen` holds one flag per
/// field, all false (json_fields.cpp).
ReadResult<void> read_field_table(JsonReader& de, void* owner, std::span<const JsonField> fields, std::span<bool> seen,
                                  bool record_default, std::string_view prefix, std::string_view name);

/// A record or struct variant A whose fields `Src` names.
template <class A, class Src>
ReadResult<A> read_fields(JsonReader& de, bool record_default, std::string_view prefix, std::string_view name) {
  A result{};
  std::array<bool, json_fields<Src>.size()> seen{};
  ReadResult<void> read = read_field_table(de, &result, json_fields<Src>, seen, record_default, prefix, name);
  if (!read) return fail<A>(std::move(read.error()));
  return result;
}

template <DeclaredRecord R>
ReadResult<R> read_kind(JsonReader& de, RecordKind<R>) {
  static constexpr auto decl = declaration_of<R>();
  return read_fields<R, RecordFields<R>>(de, decl.has_record_default, "struct ", decl.name);
}

// ---- enumerations -----------------------------------------------------------------

/// An enumeration value. `unit_form(i)` makes variant i from its bare name (or says
/// why it cannot); `payload(i)` reads variant i's payload after the object key's colon.
template <class E, class UnitForm, class Payload>
ReadResult<E> read_enum(JsonReader& de, std::span<const std::string_view> names, UnitForm&& unit_form,
                        Payload&& payload) {
  auto variant_index = [&](const std::string& name) -> ReadResult<std::size_t> {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return i;
    }
    return fail<std::size_t>(de.fix_position(unknown_variant(name, names)));
  };

  std::optional<std::uint8_t> peek = de.parse_whitespace();
  if (!peek) return fail<E>(de.error(JsonSyntax::EofWhileParsingValue));
  if (*peek == '"') {
    de.eat_char();
    ReadResult<std::string> name = de.parse_str();
    if (!name) return fail<E>(std::move(name.error()));
    ReadResult<std::size_t> index = variant_index(*name);
    if (!index) return fail<E>(std::move(index.error()));
    return unit_form(*index);
  }
  if (*peek != '{') return fail<E>(de.error(JsonSyntax::ExpectedSomeValue));

  if (auto r = de.enter_nested(); !r) return fail<E>(r.error());
  de.eat_char();
  std::optional<std::uint8_t> quote = de.parse_whitespace();
  if (!quote) return fail<E>(de.error(JsonSyntax::EofWhileParsingObject));
  if (*quote == '}') return fail<E>(de.error(JsonSyntax::ExpectedSomeValue));
  if (*quote != '"') return fail<E>(de.error(JsonSyntax::KeyMustBeAString));
  de.eat_char();
  ReadResult<std::string> name = de.parse_str();
  if (!name) return fail<E>(std::move(name.error()));
  ReadResult<std::size_t> index = variant_index(*name);
  if (!index) return fail<E>(std::move(index.error()));
  if (auto colon = de.parse_object_colon(); !colon) return fail<E>(colon.error());
  ReadResult<E> value = payload(*index);
  de.leave_nested();
  if (!value) return value;

  std::optional<std::uint8_t> closing = de.parse_whitespace();
  if (!closing) return fail<E>(de.error(JsonSyntax::EofWhileParsingObject));
  if (*closing != '}') return fail<E>(de.error(JsonSyntax::ExpectedSomeValue));
  de.eat_char();
  return value;
}

template <DeclaredUnitEnum E>
ReadResult<E> read_kind(JsonReader& de, UnitEnumKind<E>) {
  static constexpr auto decl = declaration_of<E>();
  return read_enum<E>(
      de, decl.variants, [](std::size_t i) -> ReadResult<E> { return static_cast<E>(i); },
      [&de](std::size_t i) -> ReadResult<E> {
        if (auto unit = read_unit(de); !unit) return fail<E>(std::move(unit.error()));
        return static_cast<E>(i);
      });
}

/// The payload of variant I of E, after the object key's colon.
template <class E, std::size_t I, class V>
ReadResult<E> read_variant_payload(JsonReader& de, std::string_view enum_name, const V& variant) {
  using A = typename V::alternative;
  auto make = [](A alternative) -> ReadResult<E> { return E(std::in_place_index<I>, std::move(alternative)); };
  if constexpr (V::kind == VariantKind::Unit) {
    if (auto unit = read_unit(de); !unit) return fail<E>(std::move(unit.error()));
    return make(A{});
  } else if constexpr (V::kind == VariantKind::Newtype) {
    auto inner = read_json<typename V::value_type>(de);
    if (!inner) return fail<E>(std::move(inner.error()));
    A alternative{};
    alternative.*(variant.member) = std::move(*inner);
    return make(std::move(alternative));
  } else if constexpr (V::kind == VariantKind::Tuple) {
    auto expecting = [&] { return fmt_variant("tuple variant ", enum_name, variant.name); };
    constexpr std::size_t count = decltype(variant.members)::size;
    auto alternative = read_seq<A>(de, expecting, [&](auto& has_next) -> ReadResult<A> {
      A result{};
      std::optional<ReadError> failure;
      visit_until<decltype(variant.members)>([&](auto index) {
        ReadResult<bool> present = has_next();
        if (!present) {
          failure = present.error();
        } else if (!*present) {
          failure = invalid_length(decltype(index)::value, length_text(expecting(), count));
        } else {
          const auto member = tarven_utils::flat_get<decltype(index)::value>(variant.members);
          auto value = read_json<std::remove_cvref_t<decltype(result.*member)>>(de);
          if (!value) {
            failure = std::move(value.error());
          } else {
            result.*member = std::move(*value);
          }
        }
        return failure.has_value();
      });
      if (failure) return fail<A>(std::move(*failure));
      return result;
    });
    if (!alternative) return fail<E>(std::move(alternative.error()));
    return make(std::move(*alternative));
  } else {
    auto alternative =
        read_fields<A, VariantFields<E, I>>(de, false, "struct variant ", fmt_variant("", enum_name, variant.name));
    if (!alternative) return fail<E>(std::move(alternative.error()));
    return make(std::move(*alternative));
  }
}

template <DeclaredVariantEnum E>
ReadResult<E> read_kind(JsonReader& de, VariantEnumKind<E>) {
  auto payload = [&de](std::size_t i) {
    return with_variant<E>(i, [&de](auto index, const auto& variant) {
      return read_variant_payload<E, decltype(index)::value>(de, declaration_of<E>().name, variant);
    });
  };
  return read_enum<E>(de, variant_names<E>, unit_variant_of<E>, payload);
}

// ---- containers -------------------------------------------------------------------

template <Optional T>
ReadResult<T> read_kind(JsonReader& de, OptionalKind<T>) {
  std::optional<std::uint8_t> peek = de.parse_whitespace();
  if (peek == std::uint8_t('n')) {
    de.eat_char();
    if (auto r = de.parse_ident("ull"); !r) return fail<T>(r.error());
    return T(std::nullopt);
  }
  auto inner = read_json<typename T::value_type>(de);
  if (!inner) return fail<T>(std::move(inner.error()));
  return T(std::move(*inner));
}

template <class T>
ReadResult<T> read_kind(JsonReader& de, SequenceKind<T>) {
  auto expecting = [] { return std::string(sequence_expecting); };
  return read_seq<T>(de, expecting, [&de](auto& has_next) -> ReadResult<T> {
    T result;
    while (true) {
      ReadResult<bool> present = has_next();
      if (!present) return fail<T>(present.error());
      if (!*present) return result;
      auto element = read_json<typename T::value_type>(de);
      if (!element) return fail<T>(std::move(element.error()));
      if constexpr (Set<T>) {
        result.insert(std::move(*element));
      } else {
        result.push_back(std::move(*element));
      }
    }
  });
}

template <FixedArray T>
ReadResult<T> read_kind(JsonReader& de, FixedArrayKind<T>) {
  constexpr std::size_t n = std::tuple_size_v<T>;
  auto expecting = [] { return fixed_array_expecting(n); };
  return read_seq<T>(de, expecting, [&de, &expecting](auto& has_next) -> ReadResult<T> {
    T result{};
    for (std::size_t i = 0; i < n; ++i) {
      ReadResult<bool> present = has_next();
      if (!present) return fail<T>(present.error());
      if (!*present) return fail<T>(invalid_length(i, expecting()));
      auto element = read_json<typename T::value_type>(de);
      if (!element) return fail<T>(std::move(element.error()));
      result[i] = std::move(*element);
    }
    return result;
  });
}

/// Reads elements while the array lasts: one past the size is read, then refused.
template <MatrixArray T>
ReadResult<T> read_kind(JsonReader& de, MatrixArrayKind<T>) {
  using Traits = MatrixArrayTraits<T>;
  auto expecting = [] { return std::string(matrix_array_expecting); };
  return read_seq<T>(de, expecting, [&de](auto& has_next) -> ReadResult<T> {
    T result;
    std::size_t count = 0;
    while (true) {
      ReadResult<bool> present = has_next();
      if (!present) return fail<T>(present.error());
      if (!*present) break;
      auto element = read_json<typename Traits::Scalar>(de);
      if (!element) return fail<T>(std::move(element.error()));
      if (count >= Traits::size) return fail<T>(invalid_length(count, matrix_array_expecting));
      Traits::data(result)[count++] = *element;
    }
    if (count != Traits::size) return fail<T>(invalid_length(count, matrix_array_expecting));
    return result;
  });
}

/// A repeated name keeps the later value.
template <NameMap T>
ReadResult<T> read_kind(JsonReader& de, NameMapKind<T>) {
  auto expecting = [] { return std::string(map_expecting); };
  return read_map<T>(de, expecting, [&de](auto& next_key) -> ReadResult<T> {
    T result;
    while (true) {
      ReadResult<std::optional<std::string>> key = next_key();
      if (!key) return fail<T>(key.error());
      if (!*key) return result;
      if (auto colon = de.parse_object_colon(); !colon) return fail<T>(colon.error());
      auto value = read_json<typename T::mapped_type>(de);
      if (!value) return fail<T>(std::move(value.error()));
      result.insert_or_assign(std::move(**key), std::move(*value));
    }
  });
}

}  // namespace json_detail

// The JSON readers of the value kinds, for `read_value`.
using json_detail::read_kind;

template <class T>
ReadResult<T> read_json(JsonReader& de) {
  return read_value<T>(de);
}

}  // namespace velkora_scene_descriptor::serde
