/*
 * Parses directives of the form target[span{field=value}]=level by consuming a view from the
 * front: `parse_directive` takes the target, then the optional span, then the level, and each
 * helper moves the view past what it accepted. Text that is a level word on its own becomes a
 * directive without target or span. The list functions cut at every comma and so suit only lists
 * whose directives contain none.
 */
#include "tarven_log/filter/directive.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include <fmt/core.h>

#include "tarven_utils/text.hpp"

namespace tarven_log::filter {

namespace {

constexpr std::string_view INVALID_DIRECTIVE = "invalid filter directive";

bool is_target_char(char c) {
  // `std::isalnum` is undefined for negative values, which a plain char can have, hence the cast.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '.' || c == '-';
}

bool is_field_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::optional<LevelFilter> parse_level_word(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, LevelFilter>, 6> words{{
      {"off", LevelFilter::Off},
      {"error", LevelFilter::Error},
      {"warn", LevelFilter::Warn},
      {"info", LevelFilter::Info},
      {"debug", LevelFilter::Debug},
      {"trace", LevelFilter::Trace},
  }};
  for (const auto& [text, level] : words) {
    if (equals_ignoring_case(word, text)) return level;
  }
  return std::nullopt;
}

/// The longest prefix of `text` made of characters `accept` takes; `text` moves past it.
template <class Accept>
std::string_view take_while(std::string_view& text, Accept accept) {
  const auto end = std::ranges::find_if_not(text, accept);
  const auto length = static_cast<std::size_t>(end - text.begin());
  std::string_view taken = text.substr(0, length);
  text.remove_prefix(length);
  return taken;
}

std::expected<FieldMatch, ParseError> parse_field(std::string_view text) {
  // The error quotes the whole field text, not just the part that failed.
  const auto invalid = [&] {
    return std::unexpected(ParseError(fmt::format("invalid field filter: {}", tarven_utils::text::debug(text))));
  };
  // Only the first '=' separates, so "a=b=c" has the name "a" and the value "b=c". Without one,
  // `substr` takes the whole text as the name and the field has no required value.
  const std::size_t eq = text.find('=');
  const std::string_view name = text.substr(0, eq);
  if (name.empty() || !std::ranges::all_of(name, is_field_name_char)) return invalid();
  if (eq == std::string_view::npos) return FieldMatch{std::string(name), std::nullopt};
  const std::string_view value = text.substr(eq + 1);
  if (value.empty() || value.find(']') != std::string_view::npos) return invalid();
  return FieldMatch{std::string(name), std::string(value)};
}

/// `[span{fields}]` at the start of `text`; `text` moves past it.
std::expected<SpanFilter, ParseError> parse_span(std::string_view& text) {
  // The caller has already checked for the bracket. The name after it may be empty, as in "[{a}]".
  text.remove_prefix(1);  // '['
  SpanFilter span{std::string(take_while(text, is_target_char)), {}};
  if (text.starts_with('{')) {
    // The first '}' ends the list, so no value can contain one. For "{a=1,b}]=info" `close` is 6:
    // the list becomes "a=1,b" and "]=info" is left.
    const std::size_t close = text.find('}');
    if (close == std::string_view::npos) return std::unexpected(ParseError(std::string(INVALID_DIRECTIVE)));
    std::string_view list = text.substr(1, close - 1);
    text.remove_prefix(close + 1);
    // The body runs at least once, so empty braces or a trailing comma reach `parse_field` with
    // empty text and fail.
    while (true) {
      const std::size_t comma = list.find(',');
      auto field = parse_field(list.substr(0, comma));
      if (!field) return std::unexpected(field.error());
      span.fields.push_back(std::move(*field));
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  if (!text.starts_with(']')) return std::unexpected(ParseError(std::string(INVALID_DIRECTIVE)));
  text.remove_prefix(1);
  return span;
}

}  // namespace

std::expected<Directive, ParseError> parse_directive(std::string_view text) {
  // Tried before the target, because "warn" is also made of target characters. In "warn=info" the
  // whole text is no level word, so there "warn" is a target.
  if (const auto level = parse_level_word(text)) return Directive{std::nullopt, std::nullopt, *level};

  Directive directive;
  std::string_view rest = text;
  if (const std::string_view target = take_while(rest, is_target_char); !target.empty()) {
    directive.target = std::string(target);
  }
  if (rest.starts_with('[')) {
    auto span = parse_span(rest);
    if (!span) return std::unexpected(span.error());
    directive.span = std::move(*span);
  }
  // Rejects empty text and text such as "=info", which has a level but nothing to apply it to.
  if (!directive.target && !directive.span) return std::unexpected(ParseError(std::string(INVALID_DIRECTIVE)));
  if (rest.empty()) return directive;  // a bare target means trace
  if (!rest.starts_with('=')) return std::unexpected(ParseError(std::string(INVALID_DIRECTIVE)));
  rest.remove_prefix(1);
  // The level must be all that remains; "net=" and "net=info x" both fail here.
  const auto level = parse_level_word(rest);
  if (!level) {
    return std::unexpected(ParseError(fmt::format("invalid level filter: {}", tarven_utils::text::debug(rest))));
  }
  directive.level = *level;
  return directive;
}

// Empty pieces are skipped, so "a,,b" gives "a" and "b". The pieces are views into `list`, whose
// text must outlive them.
std::vector<std::string_view> split_directives(std::string_view list) {
  std::vector<std::string_view> pieces;
  while (true) {
    const std::size_t comma = list.find(',');
    if (const std::string_view piece = list.substr(0, comma); !piece.empty()) pieces.push_back(piece);
    if (comma == std::string_view::npos) return pieces;
    list.remove_prefix(comma + 1);
  }
}

// The first invalid piece fails the whole list, while empty text gives an empty one.
std::expected<std::vector<Directive>, ParseError> parse_directive_list(std::string_view text) {
  std::vector<Directive> directives;
  for (const std::string_view piece : split_directives(text)) {
    auto directive = parse_directive(piece);
    if (!directive) return std::unexpected(directive.error());
    directives.push_back(std::move(*directive));
  }
  return directives;
}

}  // namespace tarven_log::filter
