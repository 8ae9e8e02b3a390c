#pragma once

// Reading declared records and enumerations from MessagePack (`vsdb` files).
//
// `from_msgpack<T>(bytes)` reads the one value at the start of `bytes` (what follows
// it is not looked at); `read_msgpack<T>` reads one value at the reader's position.
// Both follow each type's declaration (declare.hpp), like the JSON reader:
//
// - record, map form: a key is a str or bin compared byte for byte with the keys,
//   or an unsigned integer naming a field by position (past the last one: unknown);
//   any other key is "invalid type: {found}, expected field identifier". Unknown
//   keys are skipped whole; a known key seen twice is "duplicate field `k`" before
//   its value; after the last entry each absent field is resolved in declaration
//   order (own default, record default, none for an optional, else "missing field").
// - record, array form: elements in declaration order; a missing element takes the
//   own or record default, else "invalid length {position}, expected struct R with N
//   elements"; extra elements are "array had incorrect length, expected N" once the
//   fields are read.
// - byte-sequence form: a bin where a record, list or array is due is read as an
//   array of its bytes, each an unsigned integer that only number kinds take; bytes
//   past a record's or fixed array's fields are ignored.
// - enumeration: a one-entry map from the variant tag to its payload (nil for a unit
//   variant, "wrong msgpack marker" otherwise), or the tag alone for a unit variant;
//   a tag is the variant's name (str or bin) or its index (unsigned integer). A map
//   of any other size is "array had incorrect length, expected {entries}".

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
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
#include "velkora_scene_descriptor/serde/msgpack_error.hpp"
#include "velkora_scene_descriptor/serde/msgpack_reader.hpp"
#include "velkora_scene_descriptor/serde/number_visit.hpp"
#include "velkora_scene_descriptor/serde/read_dispatch.hpp"
#include "velkora_scene_descriptor/serde/read_error.hpp"
#include "velkora_scene_descriptor/serde/reader_stack.hpp"
#include "velkora_scene_descriptor/serde/utf8_error.hpp"
#include "velkora_scene_descriptor/serde/value_kind.hpp"

namespace velkora_scene_descriptor::serde {

template <class T>
ReadResult<T> read_msgpack(MsgpackReader& rd);

/// A T from one byte of a bin read as a sequence: the byte is an unsigned integer
/// 0 to 255, which number kinds take and every other kind refuses.
template <class T>
ReadResult<T> read_msgpack_byte(std::uint8_t byte);

/// The one MessagePack value at the start of `bytes`, read as a T with a stack sized for
/// the value's nesting (reader_stack.hpp).
template <class T>
std::expected<T, MsgpackReadError> from_msgpack(std::span<const std::uint8_t> bytes) {
  std::optional<ReadResult<T>> value;
  std::size_t stopped_at = 0;
  auto ran = run_with_stack(msgpack_nesting(bytes), [&] {
    MsgpackReader rd(bytes);
    value = read_msgpack<T>(rd);
    stopped_at = rd.marker_offset();
  });
  if (!ran) return std::unexpected(MsgpackReadError{std::move(ran.error()), std::nullopt});
  if (!*value) return std::unexpected(MsgpackReadError{std::move(value->error().text), stopped_at});
  return std::move(**value);
}

namespace msgpack_detail {

// The format-independent parts of reading declared records and enumerations.
using namespace read_detail;

/// The marker of the next value.
#define VSD_TAKE_MARKER(T, name)                                      \
  ReadResult<std::uint8_t> name##_taken = rd.take_marker();           \
  if (!name##_taken) return fail<T>(std::move(name##_taken.error())); \
  const std::uint8_t name = *name##_taken

// ---- scalars ------------------------------------------------------------------

inline ReadResult<bool> read_kind(MsgpackReader& rd, BoolKind) {
  VSD_TAKE_MARKER(bool, m);
  switch (family_of(m)) {
    case MarkerFamily::Boolean: return m == 0xC3;
    case MarkerFamily::Nil:
    case MarkerFamily::Unsigned:
    case MarkerFamily::Signed:
    case MarkerFamily::Float: return fail<bool>(rd.unexpected(m, bool_expecting));
    default: return fail<bool>(wrong_marker(m));
  }
}

/// Integers of either sign and floats, converted as the JSON reader converts them.
template <Number T>
ReadResult<T> read_kind(MsgpackReader& rd, NumberKind<T>) {
  VSD_TAKE_MARKER(T, m);
  switch (family_of(m)) {
    case MarkerFamily::Unsigned:
    case MarkerFamily::Signed:
    case MarkerFamily::Float: {
      ReadResult<MsgpackNumber> number = rd.read_number(m);
      if (!number) return fail<T>(std::move(number.error()));
      switch (number->kind) {
        case MsgpackNumber::Kind::Unsigned: return visit_unsigned<T>(number->unsigned_value);
        case MsgpackNumber::Kind::Signed: return visit_signed<T>(number->signed_value);
        case MsgpackNumber::Kind::Float: break;
      }
      return visit_float<T>(number->float_value);
    }
    case MarkerFamily::Nil:
    case MarkerFamily::Boolean: return fail<T>(rd.unexpected(m, number_expecting<T>()));
    default: return fail<T>(wrong_marker(m));
  }
}

/// A str holding UTF-8 or a bin holding UTF-8 ("invalid value: byte array" otherwise).
inline ReadResult<std::string> read_kind(MsgpackReader& rd, TextKind text) {
  const std::string_view expecting = text.expecting;
  VSD_TAKE_MARKER(std::string, m);
  const MarkerFamily family = family_of(m);
  if (family != MarkerFamily::Str && family != MarkerFamily::Bin) return fail<std::string>(rd.unexpected(m, expecting));
  ReadResult<std::uint32_t> length = rd.read_length(m);
  if (!length) return fail<std::string>(std::move(length.error()));
  ReadResult<std::span<const std::uint8_t>> bytes = rd.take_bytes(*length);
  if (!bytes) return fail<std::string>(std::move(bytes.error()));
  if (family == MarkerFamily::Str) {
    if (auto bad = utf8_failure(*bytes)) return fail<std::string>(std::move(*bad));
  } else if (first_utf8_error(as_text(*bytes))) {
    return fail<std::string>(invalid_value("byte array", expecting));
  }
  return std::string(as_text(*bytes));
}

// ---- sequences ------------------------------------------------------------------

/// The elements of an array, or the bytes of a bin read as one.
struct Elements {
  MsgpackReader& rd;
  /// Set for a bin.
  std::optional<std::span<const std::uint8_t>> bytes;
  std::size_t count;

  bool is_array() const { return !bytes; }

  /// Element `i`, read as a U.
  template <class U>
  ReadResult<U> read(std::size_t i) const {
    if (bytes) return read_msgpack_byte<U>((*bytes)[i]);
    return read_msgpack<U>(rd);
  }
};

/// A value of array shape (an array, or a bin as its bytes) read by `visit(elements)`;
/// anything else is described against `expecting()`.
template <class T, class Expecting, class Visit>
ReadResult<T> read_elements(MsgpackReader& rd, std::uint8_t m, const Expecting& expecting, Visit&& visit) {
  const MarkerFamily family = family_of(m);
  if (family != MarkerFamily::Array && family != MarkerFamily::Bin) return fail<T>(rd.unexpected(m, expecting()));
  ReadResult<std::uint32_t> length = rd.read_length(m);
  if (!length) return fail<T>(std::move(length.error()));
  if (family == MarkerFamily::Bin) {
    ReadResult<std::span<const std::uint8_t>> bytes = rd.take_bytes(*length);
    if (!bytes) return fail<T>(std::move(bytes.error()));
    return visit(Elements{rd, *bytes, bytes->size()});
  }
  if (auto r = rd.enter(); !r) return fail<T>(std::move(r.error()));
  ReadResult<T> value = visit(Elements{rd, std::nullopt, *length});
  if (value) rd.leave();
  return value;
}

/// Room for `announced` elements, but never more than the bytes left could hold
/// (each element takes at least one byte), so a forged length reserves nothing.
inline std::size_t reservable(const Elements& elements) {
  return elements.is_array() ? std::min<std::size_t>(elements.count, elements.rd.remaining()) : elements.count;
}

template <class T>
ReadResult<T> read_kind(MsgpackReader& rd, SequenceKind<T>) {
  VSD_TAKE_MARKER(T, m);
  auto expecting = [] { return std::string(sequence_expecting); };
  return read_elements<T>(rd, m, expecting, [](const Elements& elements) -> ReadResult<T> {
    T result;
    if constexpr (List<T>) result.reserve(reservable(elements));
    for (std::size_t i = 0; i < elements.count; ++i) {
      auto element = elements.read<typename T::value_type>(i);
      if (!element) return fail<T>(std::move(element.error()));
      if constexpr (Set<T>) {
        result.insert(std::move(*element));
      } else {
        result.push_back(std::move(*element));
      }
    }
    return result;
  });
}

template <FixedArray T>
ReadResult<T> read_kind(MsgpackReader& rd, FixedArrayKind<T>) {
  constexpr std::size_t n = std::tuple_size_v<T>;
  VSD_TAKE_MARKER(T, m);
  auto expecting = [] { return fixed_array_expecting(n); };
  return read_elements<T>(rd, m, expecting, [&expecting](const Elements& elements) -> ReadResult<T> {
    T result{};
    for (std::size_t i = 0; i < n; ++i) {
      if (i == elements.count) return fail<T>(invalid_length(i, expecting()));
      auto element = elements.read<typename T::value_type>(i);
      if (!element) return fail<T>(std::move(element.error()));
      result[i] = std::move(*element);
    }
    if (elements.is_array() && elements.count > n) return fail<T>(length_mismatch(n));
    return result;
  });
}

/// Vectors and quaternions: one element past the size is still read, then refused.
template <MatrixArray T>
ReadResult<T> read_kind(MsgpackReader& rd, MatrixArrayKind<T>) {
  using Traits = MatrixArrayTraits<T>;
  VSD_TAKE_MARKER(T, m);
  auto expecting = [] { return std::string(matrix_array_expecting); };
  return read_elements<T>(rd, m, expecting, [](const Elements& elements) -> ReadResult<T> {
    T result;
    for (std::size_t i = 0; i < elements.count; ++i) {
      auto element = elements.read<typename Traits::Scalar>(i);
      if (!element) return fail<T>(std::move(element.error()));
      if (i == Traits::size) return fail<T>(invalid_length(Traits::size, matrix_array_expecting));
      Traits::data(result)[i] = *element;
    }
    if (elements.count < Traits::size) return fail<T>(invalid_length(elements.count, matrix_array_expecting));
    return result;
  });
}

/// Keys read as strings; a repeated name keeps the later value.
template <NameMap T>
ReadResult<T> read_kind(MsgpackReader& rd, NameMapKind<T>) {
  VSD_TAKE_MARKER(T, m);
  if (family_of(m) != MarkerFamily::Map) return fail<T>(rd.unexpected(m, map_expecting));
  ReadResult<std::uint32_t> count = rd.read_length(m);
  if (!count) return fail<T>(std::move(count.error()));
  if (auto r = rd.enter(); !r) return fail<T>(std::move(r.error()));
  T result;
  for (std::uint32_t i = 0; i < *count; ++i) {
    ReadResult<std::string> key = read_kind(rd, TextKind{string_expecting});
    if (!key) return fail<T>(std::move(key.error()));
    auto value = read_msgpack<typename T::mapped_type>(rd);
    if (!value) return fail<T>(std::move(value.error()));
    result.insert_or_assign(std::move(*key), std::move(*value));
  }
  rd.leave();
  return result;
}

// ---- records (walked through their field tables, field_table.hpp) -----------------

/// A field of a record's MessagePack table.
struct MsgpackField {
  ErasedField field;
  /// Reads the field's value into its member.
  ReadResult<void> (*read)(MsgpackReader& rd, void* member);
  /// Reads into the member one byte of a bin read as the record's elements.
  ReadResult<void> (*read_byte)(std::uint8_t byte, void* member);
};

/// Reads a T into `member`, by T's reader.
template <class T>
ReadResult<void> read_msgpack_into(MsgpackReader& rd, void* member) {
  ReadResult<T> value = read_msgpack<T>(rd);
  if (!value) return fail<void>(std::move(value.error()));
  *static_cast<T*>(member) = std::move(*value);
  return {};
}

/// Reads a byte of a bin into `member`, a T.
template <class T>
ReadResult<void> read_msgpack_byte_into(std::uint8_t byte, void* member) {
  ReadResult<T> value = read_msgpack_byte<T>(byte);
  if (!value) return fail<void>(std::move(value.error()));
  *static_cast<T*>(member) = std::move(*value);
  return {};
}

/// Reads field I's value into its member by the MessagePack form of the field's own
/// reader (`read_with` in declare.hpp), a function
/// `read_msgpack_with(const Reader&, MsgpackReader&)` found by argument-dependent lookup.
template <class Src, std::size_t I>
ReadResult<void> read_msgpack_with_reader(MsgpackReader& rd, void* member) {
  using T = typename field_type_at<Src, I>::value_type;
  constexpr const auto& reader = field_at<Src, I>.reader;
  static_assert(requires { read_msgpack_with(reader, rd); },
                "include the MessagePack form of this field's reader (MeshData: mesh/binary_mesh_msgpack.hpp)");
  ReadResult<T> value = read_msgpack_with(reader, rd);
  if (!value) return fail<void>(std::move(value.error()));
  *static_cast<T*>(member) = std::move(*value);
  return {};
}

/// A field with its own reader takes no byte: it refuses it against the reader's
/// `expecting` text.
template <class Src, std::size_t I>
ReadResult<void> refuse_byte(std::uint8_t byte, void*) {
  return fail<void>(invalid_type(found::integer(std::uint64_t(byte)), field_at<Src, I>.reader.expecting));
}

template <class Src>
inline constexpr auto msgpack_fields = field_table<Src, MsgpackField>([]<std::size_t I>() {
  using F = field_type_at<Src, I>;
  using T = typename F::value_type;
  if constexpr (std::is_same_v<typename F::reader_type, TypeReader>) {
    return MsgpackField{erased_field<Src, I>(), &read_msgpack_into<T>, &read_msgpack_byte_into<T>};
  } else {
    return MsgpackField{erased_field<Src, I>(), &read_msgpack_with_reader<Src, I>, &refuse_byte<Src, I>};
  }
});

/// The fields of `owner`, a record or struct variant named `prefix` + `name` ("struct
/// R", "struct variant E::V"), in map, array or byte-sequence form; `seen` holds one
/// flag per field, all false (msgpack_fields.cpp).
ReadResult<void> read_field_table(MsgpackReader& rd, void* owner, std::span<const MsgpackField> fields,
                                  std::span<bool> seen, bool record_default, std::string_view prefix,
                                  std::string_view name);

/// A record or struct variant A whose fields `Src` names.
template <class A, class Src>
ReadResult<A> read_fields(MsgpackReader& rd, bool record_default, std::string_view prefix, std::string_view name) {
  A result{};
  std::array<bool, msgpack_fields<Src>.size()> seen{};
  ReadResult<void> read = read_field_table(rd, &result, msgpack_fields<Src>, seen, record_default, prefix, name);
  if (!read) return fail<A>(std::move(read.error()));
  return result;
}

template <DeclaredRecord R>
ReadResult<R> read_kind(MsgpackReader& rd, RecordKind<R>) {
  static constexpr auto decl = declaration_of<R>();
  return read_fields<R, RecordFields<R>>(rd, decl.has_record_default, "struct ", decl.name);
}

// ---- enumerations -----------------------------------------------------------------

/// An enumeration value: a one-entry map (tag, payload) or a bare tag. `unit_form(i)`
/// makes variant i from its bare tag (or says why it cannot); `payload(i)` reads
/// variant i's payload, the map entry's value.
template <class E, class UnitForm, class Payload>
ReadResult<E> read_enum(MsgpackReader& rd, std::span<const std::string_view> names, UnitForm&& unit_form,
                        Payload&& payload) {
  VSD_TAKE_MARKER(E, m);
  const bool map_form = family_of(m) == MarkerFamily::Map;
  if (map_form) {
    ReadResult<std::uint32_t> entries = rd.read_length(m);
    if (!entries) return fail<E>(std::move(entries.error()));
    if (*entries != 1) return fail<E>(length_mismatch(*entries));
  } else {
    rd.put_back(m);
  }
  ReadResult<std::size_t> index = rd.read_variant_tag(names);
  if (!index) return fail<E>(std::move(index.error()));
  return map_form ? payload(*index) : unit_form(*index);
}

/// The payload of a unit variant in map form: nil.
inline ReadResult<void> read_unit(MsgpackReader& rd) {
  VSD_TAKE_MARKER(void, m);
  if (family_of(m) != MarkerFamily::Nil) return std::unexpected(wrong_marker(m));
  return {};
}

template <DeclaredUnitEnum E>
ReadResult<E> read_kind(MsgpackReader& rd, UnitEnumKind<E>) {
  static constexpr auto decl = declaration_of<E>();
  return read_enum<E>(
      rd, decl.variants, [](std::size_t i) -> ReadResult<E> { return static_cast<E>(i); },
      [&rd](std::size_t i) -> ReadResult<E> {
        if (auto unit = read_unit(rd); !unit) return fail<E>(std::move(unit.error()));
        return static_cast<E>(i);
      });
}

/// The payload of variant I of E, the value of the one-entry map.
template <class E, std::size_t I, class V>
ReadResult<E> read_variant_payload(MsgpackReader& rd, std::string_view enum_name, const V& variant) {
  using A = typename V::alternative;
  auto make = [](A alternative) -> ReadResult<E> { return E(std::in_place_index<I>, std::move(alternative)); };
  if constexpr (V::kind == VariantKind::Unit) {
    if (auto unit = read_unit(rd); !unit) return fail<E>(std::move(unit.error()));
    return make(A{});
  } else if constexpr (V::kind == VariantKind::Newtype) {
    auto inner = read_msgpack<typename V::value_type>(rd);
    if (!inner) return fail<E>(std::move(inner.error()));
    A alternative{};
    alternative.*(variant.member) = std::move(*inner);
    return make(std::move(alternative));
  } else if constexpr (V::kind == VariantKind::Tuple) {
    constexpr std::size_t count = decltype(variant.members)::size;
    auto expecting = [&] { return fmt_variant("tuple variant ", enum_name, variant.name); };
    VSD_TAKE_MARKER(E, m);
    auto alternative = read_elements<A>(rd, m, expecting, [&](const Elements& elements) -> ReadResult<A> {
      A result{};
      std::optional<ReadError> failure;
      visit_until<decltype(variant.members)>([&](auto index) {
        constexpr std::size_t i = decltype(index)::value;
        const auto member = tarven_utils::flat_get<i>(variant.members);
        if (i == elements.count) {
          failure = invalid_length(i, length_text(expecting(), count));
          return true;
        }
        auto value = elements.read<std::remove_cvref_t<decltype(result.*member)>>(i);
        if (!value) {
          failure = std::move(value.error());
          return true;
        }
        result.*member = std::move(*value);
        return false;
      });
      if (failure) return fail<A>(std::move(*failure));
      if (elements.is_array() && elements.count > count) return fail<A>(length_mismatch(count));
      return result;
    });
    if (!alternative) return fail<E>(std::move(alternative.error()));
    return make(std::move(*alternative));
  } else {
    auto alternative =
        read_fields<A, VariantFields<E, I>>(rd, false, "struct variant ", fmt_variant("", enum_name, variant.name));
    if (!alternative) return fail<E>(std::move(alternative.error()));
    return make(std::move(*alternative));
  }
}

template <DeclaredVariantEnum E>
ReadResult<E> read_kind(MsgpackReader& rd, VariantEnumKind<E>) {
  auto payload = [&rd](std::size_t i) {
    return with_variant<E>(i, [&rd](auto index, const auto& variant) {
      return read_variant_payload<E, decltype(index)::value>(rd, declaration_of<E>().name, variant);
    });
  };
  return read_enum<E>(rd, variant_names<E>, unit_variant_of<E>, payload);
}

// ---- containers -------------------------------------------------------------------

/// nil is none; any other marker is put back for the inner kind.
template <Optional T>
ReadResult<T> read_kind(MsgpackReader& rd, OptionalKind<T>) {
  VSD_TAKE_MARKER(T, m);
  if (family_of(m) == MarkerFamily::Nil) return T(std::nullopt);
  rd.put_back(m);
  auto inner = read_msgpack<typename T::value_type>(rd);
  if (!inner) return fail<T>(std::move(inner.error()));
  return T(std::move(*inner));
}

#undef VSD_TAKE_MARKER

/// What a position of kind T expects, as named when a byte of a bin stands there.
template <class T>
std::string byte_expecting() {
  if constexpr (std::is_same_v<T, bool>) {
    return std::string(bool_expecting);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return std::string(string_expecting);
  } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
    return std::string(path_expecting);
  } else if constexpr (Optional<T>) {
    return "option";
  } else if constexpr (List<T> || Set<T>) {
    return std::string(sequence_expecting);
  } else if constexpr (FixedArray<T>) {
    return fixed_array_expecting(std::tuple_size_v<T>);
  } else if constexpr (MatrixArray<T>) {
    return std::string(matrix_array_expecting);
  } else if constexpr (NameMap<T>) {
    return std::string(map_expecting);
  } else if constexpr (DeclaredRecord<T>) {
    return "struct " + std::string(declaration_of<T>().name);
  } else if constexpr (DeclaredUnitEnum<T> || DeclaredVariantEnum<T>) {
    return "enum " + std::string(declaration_of<T>().name);
  } else {
    static_assert(no_document_form<T>, "this type has no MessagePack form: declare it (declare.hpp)");
  }
}

}  // namespace msgpack_detail

// The MessagePack readers of the value kinds, for `read_value`.
using msgpack_detail::read_kind;

template <class T>
ReadResult<T> read_msgpack_byte(std::uint8_t byte) {
  using namespace msgpack_detail;
  if constexpr (Number<T>) {
    return visit_unsigned<T>(byte);
  } else if constexpr (DeclaredNewtype<T>) {
    return wrap_newtype<T>(read_msgpack_byte<typename decltype(declaration_of<T>())::value_type>(byte));
  } else {
    return fail<T>(invalid_type(found::integer(std::uint64_t(byte)), byte_expecting<T>()));
  }
}

template <class T>
ReadResult<T> read_msgpack(MsgpackReader& rd) {
  return read_value<T>(rd);
}

}  // namespace velkora_scene_descriptor::serde
