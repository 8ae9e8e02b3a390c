/*
 * Turns failures and oddities met while reading a model into text: one function renders a read
 * error, two log warnings for ignored fields and spelling suggestions, and the last runs the XML
 * parser and converts its error into a ParseError.
 */
#include "mjcf_parser/read.hpp"

#include <tarven_utils/plain_log.hpp>

namespace mjcf_parser {

std::string read_failed_text(const de_wrap::Error& error) {
  std::string text;
  // Without a known segment the text starts directly with the inner message.
  if (error.path.has_known_segment()) text = error.path.display() + ": ";
  text += error.inner.message();
  if (error.info) text += " " + *error.info;
  return text;
}

void warn_ignored(std::span<const de_wrap::Ignored> ignored) {
  if (ignored.empty()) return;
  tarven_utils::plain_log::warn("mjcf_parser", [&] {
    return "These fields are not support yet, will be ignored:\n" + de_wrap::ignored_display(ignored);
  });
}

void warn_suggestions(std::span<const de_wrap::Suggestion> suggestions) {
  for (const de_wrap::Suggestion& suggestion : suggestions) {
    tarven_utils::plain_log::warn("mjcf_parser", [&] { return suggestion.display(); });
  }
}

std::expected<xml::Document, ParseError> parse_xml(std::string_view bytes) {
  std::expected<xml::Document, xml::XmlError> document = xml::parse_document(bytes);
  // The line number survives only inside the message text from here on.
  if (!document) return std::unexpected(ParseError::read_failed(document.error().message()));
  return std::move(*document);
}

}  // namespace mjcf_parser
