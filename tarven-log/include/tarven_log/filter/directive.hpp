#pragma once

// Filter directives.
//
// A directive list is comma-separated; each directive is one of
//
//   level                        every target at `level`
//   target                       `target` at trace
//   target=level
//   target[span{fields}]=level   (target, span name, fields and "=level" each optional,
//                                 but a target or a [...] part must be there)
//
//   level   off | error | warn | info | debug | trace, in any letter case
//   target  one or more of A-Z a-z 0-9 _ : . -   (a word that is a level is a level)
//   span    zero or more of the same characters
//   fields  field (',' field)*, each `name` or `name=value`; a name is one or more of
//           A-Z a-z 0-9 _ . and a value one or more characters other than , } ]
//
// A directive matches an event when its target is a prefix of the event's target (or
// it has no target) and it has no span part: events carry no spans, so a directive with
// a [...] part parses but matches nothing.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarven_log/level.hpp"

namespace tarven_log::filter {

/// `name` or `name=value` inside a span part.
struct FieldMatch {
  std::string name;
  std::optional<std::string> value;

  bool operator==(const FieldMatch&) const = default;
};

/// The `[span{fields}]` part of a directive.
struct SpanFilter {
  std::string name;  ///< empty for `[]` or `[{...}]`
  std::vector<FieldMatch> fields;

  bool operator==(const SpanFilter&) const = default;
};

struct Directive {
  std::optional<std::string> target;
  std::optional<SpanFilter> span;
  LevelFilter level = LevelFilter::Trace;

  bool operator==(const Directive&) const = default;

  /// Same target and span part: a later such directive replaces this one.
  bool same_filters(const Directive& other) const {
    return target == other.target && span == other.span;
  }
};

/// Why a directive did not parse.
class ParseError {
public:
  explicit ParseError(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }

private:
  std::string message_;
};

/// One directive: "invalid filter directive" when the text does not have the shape
/// above, "invalid level filter: {}" and "invalid field filter: {}" (the offending text
/// quoted) for a bad level or field.
std::expected<Directive, ParseError> parse_directive(std::string_view text);

/// The non-empty pieces of a comma-separated list, in order.
std::vector<std::string_view> split_directives(std::string_view list);

/// A comma-separated list, empty pieces skipped, the first failure returned.
std::expected<std::vector<Directive>, ParseError> parse_directive_list(std::string_view text);

}  // namespace tarven_log::filter
