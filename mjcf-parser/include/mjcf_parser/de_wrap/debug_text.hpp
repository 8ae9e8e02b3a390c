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
// Fields appear in declaration order. Each element record is rendered on its own, the
// records inside it left as placeholders that an explicit stack fills in afterwards,
// so records nested to any depth are rendered without deepening the call stack.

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
#include <utility>
#include <variant>
#include <vector>

namespace mjcf_parser::de_wrap {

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

/// A rendering in the making: text, with the element records still to be rendered
/// in their places.
class Pieces {
public:
  struct Record {
    const void* value;
    void (*render)(Pieces&, const void*);
  };
  using Piece = std::variant<std::string, Record>;

  std::string& text() {
    if (pieces_.empty() || !std::holds_alternative<std::string>(pieces_.back())) pieces_.emplace_back(std::string());
    return std::get<std::string>(pieces_.back());
  }
  void add_record(Record record) { pieces_.emplace_back(record); }
  std::vector<Piece>& pieces() { return pieces_; }

private:
  std::vector<Piece> pieces_;
};

template <class T>
void append_value(Pieces& out, const T& value);

template <class Sequence>
void append_elements(Pieces& out, const Sequence& sequence) {
  out.text() += '[';
  bool first = true;
  for (const auto& element : sequence) {
    if (!first) out.text() += ", ";
    first = false;
    append_value(out, element);
  }
  out.text() += ']';
}

/// The record's own rendering, the records it holds left as placeholders.
template <decl::Element R>
void render_element(Pieces& out, const R& record) {
  const auto& declaration = decl::declaration<R>();
  out.text() += declaration.name;
  if constexpr (std::decay_t<decltype(declaration.keys)>::size > 0) {
    out.text() += " { ";
    bool first = true;
    decl::for_each_key<R>([&](std::string_view key, auto member) {
      if (!first) out.text() += ", ";
      first = false;
      out.text() += field_name(key);
      out.text() += ": ";
      append_value(out, record.*member);
    });
    out.text() += " }";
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
void append_tagged(Pieces& out, const V& value) {
  tarven_utils::flat_apply(
      [&](const auto&... tags) {
        const auto one = [&](const auto& tag) {
          using Payload = typename std::decay_t<decltype(tag)>::payload_type;
          if (const Payload* payload = std::get_if<Payload>(&value)) append_value(out, *payload);
        };
        (one(tags), ...);
      },
      decl::declaration<V>().tags);
}

template <class T>
void append_value(Pieces& out, const T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_floating_point_v<T> || std::is_same_v<T, std::string>) {
    out.text() += tarven_utils::text::debug(value);
  } else if constexpr (Integer<T>) {
    out.text() += std::to_string(value);
  } else if constexpr (IsOptional<T>::value) {
    if (value) {
      out.text() += "Some(";
      append_value(out, *value);
      out.text() += ')';
    } else {
      out.text() += "None";
    }
  } else if constexpr (IsSequence<T>::value) {
    append_elements(out, value);
  } else if constexpr (decl::Keyword<T>) {
    append_keyword(out.text(), value);
  } else if constexpr (decl::TaggedFamily<T>) {
    append_tagged(out, value);
  } else if constexpr (decl::Element<T>) {
    out.add_record({&value, [](Pieces& pieces, const void* record) { render_element(pieces, *static_cast<const T*>(record)); }});
  } else {
    static_assert(always_false<T>, "this type has no debug text: declare it (declare.hpp)");
  }
}

}  // namespace debug_detail

/// The rendering of `value`.
template <class T>
std::string debug_text(const T& value) {
  using debug_detail::Pieces;
  std::string out;
  std::vector<Pieces::Piece> stack;  // the next piece last
  const auto push = [&](Pieces& pieces) {
    for (auto it = pieces.pieces().rbegin(); it != pieces.pieces().rend(); ++it) stack.push_back(std::move(*it));
  };
  Pieces first;
  debug_detail::append_value(first, value);
  push(first);
  while (!stack.empty()) {
    Pieces::Piece piece = std::move(stack.back());
    stack.pop_back();
    if (std::string* text = std::get_if<std::string>(&piece)) {
      out += *text;
      continue;
    }
    const Pieces::Record record = std::get<Pieces::Record>(piece);
    Pieces rendered;
    record.render(rendered, record.value);
    push(rendered);
  }
  return out;
}

}  // namespace mjcf_parser::de_wrap
