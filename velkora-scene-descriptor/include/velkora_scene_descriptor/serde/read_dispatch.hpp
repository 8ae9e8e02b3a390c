#pragma once

// The one dispatch from a type to the reader of its value kind, shared by the JSON
// and the MessagePack reader.
//
// `read_value<T>(reader)` names T's kind with a tag below and calls
// `read_kind(reader, tag)`, which each document format overloads once per kind for
// its reader type (found by argument-dependent lookup through the reader, so the
// overloads live in, or are brought into, this namespace). Paths are read through the
// text they hold, alike in every format.
//
// Declared records and enumerations are read by `read_declared<T>`, which is only
// declared here: it is compiled once, in the library that declares T
// (compiled_forms.hpp), and every other file calls that compiled reader instead of
// instantiating its own copy of T's reader and of everything T holds.

#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/serde/read_error.hpp"
#include "velkora_scene_descriptor/serde/value_kind.hpp"

namespace velkora_scene_descriptor::serde {

// ---- the value kinds, T being the type read ------------------------------------------

struct BoolKind {};
template <class T>
struct NumberKind {};
/// A string; `expecting` names it in "invalid type" messages.
struct TextKind {
  std::string_view expecting;
};
template <class T>
struct OptionalKind {};
/// A list or a set.
template <class T>
struct SequenceKind {};
template <class T>
struct FixedArrayKind {};
template <class T>
struct MatrixArrayKind {};
template <class T>
struct NameMapKind {};
template <class T>
struct RecordKind {};
template <class T>
struct UnitEnumKind {};
template <class T>
struct VariantEnumKind {};

template <class T>
inline constexpr bool no_document_form = false;

/// The newtype record R around its read inner value.
template <DeclaredNewtype R, class Inner>
ReadResult<R> wrap_newtype(ReadResult<Inner> inner) {
  static constexpr auto decl = declaration_of<R>();
  if (!inner) return std::unexpected(std::move(inner.error()));
  R result{};
  result.*(decl.member) = std::move(*inner);
  return result;
}

/// A declared record or enumeration T at the reader's position (see the header comment).
template <Declared T, class Reader>
ReadResult<T> read_declared(Reader& rd);

/// One value of type T at the reader's position.
template <class T, class Reader>
ReadResult<T> read_value(Reader& rd) {
  if constexpr (std::is_same_v<T, bool>) {
    return read_kind(rd, BoolKind{});
  } else if constexpr (Number<T>) {
    return read_kind(rd, NumberKind<T>{});
  } else if constexpr (std::is_same_v<T, std::string>) {
    return read_kind(rd, TextKind{string_expecting});
  } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
    ReadResult<std::string> text = read_kind(rd, TextKind{path_expecting});
    if (!text) return std::unexpected(std::move(text.error()));
    return std::filesystem::path(std::move(*text));
  } else if constexpr (Optional<T>) {
    return read_kind(rd, OptionalKind<T>{});
  } else if constexpr (List<T> || Set<T>) {
    return read_kind(rd, SequenceKind<T>{});
  } else if constexpr (FixedArray<T>) {
    return read_kind(rd, FixedArrayKind<T>{});
  } else if constexpr (MatrixArray<T>) {
    return read_kind(rd, MatrixArrayKind<T>{});
  } else if constexpr (NameMap<T>) {
    return read_kind(rd, NameMapKind<T>{});
  } else if constexpr (Declared<T>) {
    return read_declared<T>(rd);
  } else {
    static_assert(no_document_form<T>, "this type has no document form: declare it (declare.hpp)");
  }
}

}  // namespace velkora_scene_descriptor::serde
