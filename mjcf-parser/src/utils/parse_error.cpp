/*
 * Renders whichever alternative a ParseError holds in `value` as text for the user. The visitor
 * has one lambda per alternative and no catch-all, so an alternative added to the variant does not
 * compile until it gets its message here.
 */
#include "mjcf_parser/utils/parse_error.hpp"

#include <tarven_utils/utf8.hpp>

#include <fmt/format.h>

#include "tarven_utils/overloaded.hpp"

namespace mjcf_parser {
namespace {

using tarven_utils::Overloaded;

}  // namespace

std::string ParseError::message() const {
  // std::visit needs the same return type from every lambda, which is why the fixed texts are
  // wrapped in std::string.
  return std::visit(
      Overloaded{
          [](const Io& e) { return "I/O error: " + e.error.message() + (e.where.empty() ? "" : " " + e.where); },
          [](const DeserializeXml& e) { return "Deserialize XML error: " + e.message; },
          [](const ParseArray&) { return std::string("Parse array failed"); },
          [](const ParseFromString&) { return std::string("Parse from string failed"); },
          [](const MissingAttribute& e) { return fmt::format("Missing Attribute: `{}`", e.name); },
          [](const InvalidParentTag& e) { return fmt::format("Invalid Parent Tag `{}` for `{}`", e.tag, e.parent); },
          [](const MissingParentTag&) { return std::string("Missing Parent Tag"); },
          [](const MultipleOrientation&) { return std::string("multiple orientation definition"); },
          [](const Validation& e) { return e.message; },
          [](const InvalidAttributeValue& e) {
            // Element `geom`, attribute `size` and value `x` give "Invalid attribute value:
            // `geom`.`size` = `x`".
            return fmt::format("Invalid attribute value: `{}`.`{}` = `{}`", e.element, e.attribute, e.value);
          },
          [](const ReadFailed& e) { return e.message; },
          [](const InvalidPath& e) {
            // A native path need not be valid UTF-8, so it is converted lossily before it enters
            // the message.
            return fmt::format("Invalid path `{}`: {}", tarven_utils::text::utf8_lossy(e.path.native()), e.reason);
          },
          [](const CycleInclude& e) { return e.error.message(); },
          [](const Other& e) { return e.message; },
      },
      value);
}

}  // namespace mjcf_parser
