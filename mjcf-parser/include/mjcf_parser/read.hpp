#pragma once

// Reading one include-expanded MJCF document into a declared root record with the
// tracked reader: a failure becomes one ReadFailed text with its position, and the
// attributes and elements no record declares are reported in one warning.

#include "mjcf_parser/de_wrap/reader.hpp"
#include "mjcf_parser/utils/parse_error.hpp"
#include "mjcf_parser/xml/dom.hpp"

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace mjcf_parser {

/// "{path}: " (only when the path has a segment that is not unknown), the failure's
/// text, then " {source tag}" when one had been captured.
std::string read_failed_text(const de_wrap::Error& error);

/// Logs "These fields are not support yet, will be ignored:\n{listing}" once, at
/// warning level under the target "mjcf_parser"; nothing for an empty list.
void warn_ignored(std::span<const de_wrap::Ignored> ignored);

/// Logs, after that warning, "did you mean `{}` for `{}` at line {}?" once for each
/// skipped attribute that looks like a typo of a declared one.
void warn_suggestions(std::span<const de_wrap::Suggestion> suggestions);

/// Parses `bytes` into the XML tree; a malformed document is a ReadFailed error.
std::expected<xml::Document, ParseError> parse_xml(std::string_view bytes);

/// The tracked read of the root element of `document` as R, with the warning above.
template <decl::Element R>
std::expected<R, ParseError> read_tracked(const xml::Document& document) {
  auto read = de_wrap::deserialize<R>(document);
  if (!read) return std::unexpected(ParseError::read_failed(read_failed_text(read.error())));
  warn_ignored(read->ignored);
  warn_suggestions(read->suggestions);
  return std::move(read->value);
}

/// The tracked read of the root element of `bytes` as R, with the warning above.
template <decl::Element R>
std::expected<R, ParseError> read_tracked(std::string_view bytes) {
  std::expected<xml::Document, ParseError> document = parse_xml(bytes);
  if (!document) return std::unexpected(std::move(document.error()));
  return read_tracked<R>(*document);
}

}  // namespace mjcf_parser
