#pragma once

// The one-line debug rendering of every declared MJCF element record, driven by the
// same declarations as the reader (declare.hpp). Diagnostics only; never read back.
//
//   element record     Name { field: value, field: value }   (no keys: Name)
//   field name         the key text without its "@" or "$" mark and a leading "__"
//                      ("@pos" -> pos, "@__info" -> info, "$value" -> value, "geom" -> geom)
//   tagged child       the rendering of the record it holds
//   keyword            the word it was read from, unquoted; the catch-all value of an
//                      enumeration that takes any word reads `other`
//   optional           None / Some(value)
//   list, array        [a, b]
//   string             "text" with backslash escapes
//   boolean, integer   true, 3
//   float              shortest round trip with ".0" on whole numbers (tarven_utils::text)
//
// Fields appear in declaration order.

#include "mjcf_parser/de_wrap/declare.hpp"

#include <tarven_utils/text.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

namespace mjcf_parser::de_wrap {

/// Appends the rendering of `value` to `out`.
template <class T>
void append_debug(std::string& out, const T& value);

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

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsSequence : std::false_type {};
template <class T>
struct IsSequence<std::vector<T>> : std::true_type {};
template <class T, std::size_t N>
struct IsSequence<std::array<T, N>> : std::true_type {};

template <class T>
concept Integer = std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint8_t> ||
                  std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t>;

/// "pos" for "@pos", "info" for "@__info", "value" for "$value".
constexpr std::string_view field_name(std::string_view key) {
  if (key.starts_with('@') || key.starts_with('$')) key.remove_prefix(1);
  if (key.starts_with("__")) key.remove_prefix(2);
  return key;
}

template <class Sequence>
void append_elements(std::string& out, const Sequence& sequence) {
  out += '[';
  bool first = true;
  for (const auto& element : sequence) {
    if (!first) out += ", ";
    first = false;
    append_debug(out, element);
  }
  out += ']';
}

template <decl::Element R>
void append_element(std::string& out, const R& record) {
  const auto& declaration = decl::declaration<R>();
  out += declaration.name;
  if constexpr (std::decay_t<decltype(declaration.keys)>::size > 0) {
    out += " { ";
    bool first = true;
    decl::for_each_key<R>([&](std::string_view key, auto member) {
      if (!first) out += ", ";
      first = false;
      out += field_name(key);
      out += ": ";
      append_debug(out, record.*member);
    });
    out += " }";
  }
}

template <decl::Keyword E>
void append_keyword(std::string& out, const E& value) {
  for (const auto& word : decl::declaration<E>().words) {
    if (word.value == value) {
      out += word.text;
      return;
    }
  }
  // Only the catch-all value of a `keywords_or` enumeration has no word of its own.
  out += "other";
}

/// The record a tagged child holds (the family derives from a std::variant of them).
template <decl::TaggedFamily V>
void append_tagged(std::string& out, const V& value) {
  tarven_utils::flat_apply(
      [&](const auto&... tags) {
        const auto one = [&](const auto& tag) {
          using Payload = typename std::decay_t<decltype(tag)>::payload_type;
          if (const Payload* payload = std::get_if<Payload>(&value)) append_debug(out, *payload);
        };
        (one(tags), ...);
      },
      decl::declaration<V>().tags);
}

}  // namespace debug_detail

template <class T>
void append_debug(std::string& out, const T& value) {
  using namespace debug_detail;
  if constexpr (std::is_same_v<T, bool> || std::is_floating_point_v<T> || std::is_same_v<T, std::string>) {
    out += tarven_utils::text::debug(value);
  } else if constexpr (Integer<T>) {
    out += std::to_string(value);
  } else if constexpr (IsOptional<T>::value) {
    if (value) {
      out += "Some(";
      append_debug(out, *value);
      out += ')';
    } else {
      out += "None";
    }
  } else if constexpr (IsSequence<T>::value) {
    append_elements(out, value);
  } else if constexpr (decl::Keyword<T>) {
    append_keyword(out, value);
  } else if constexpr (decl::TaggedFamily<T>) {
    append_tagged(out, value);
  } else if constexpr (decl::Element<T>) {
    append_element(out, value);
  } else {
    static_assert(always_false<T>, "this type has no debug text: declare it (declare.hpp)");
  }
}

}  // namespace mjcf_parser::de_wrap
