#pragma once

// A small XML tree over pugixml that keeps what the MJCF reader needs and pugixml
// does not: the raw (still escaped) text of every attribute and text node, with
// tabs and line breaks untouched, and the line of every element's start tag. The
// line of an element is 1 plus the number of line ends (LF, CR LF or a lone CR)
// before the ">" that closes its start tag, so a start tag spread over lines 3 to 5
// sits on line 5.
//
// Elements nest at most tarven_utils::kMaxNestingDepth deep. The tree is built and
// destroyed with explicit stacks, so its depth costs heap, never call stack.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mjcf_parser::xml {

struct Node;

struct Attribute {
  std::string name;       // as written, namespace prefix included
  std::string raw_value;  // between the quotes, entity references unresolved
  char quote = '"';       // the quote character the value was written with
};

struct Element {
  std::string name;  // as written, namespace prefix included
  std::vector<Attribute> attributes;
  std::vector<Node> children;
  std::size_t line = 1;

  Element() = default;
  Element(Element&&) noexcept = default;
  Element& operator=(Element&&) noexcept = default;
  /// Takes the descendants apart level by level, however deep the tree.
  ~Element();
};

/// Markup other than elements, kept as its raw text so that it can be written out
/// again unchanged.
struct Markup {
  enum class Kind { text, cdata, comment, processing_instruction, declaration, doctype };
  Kind kind = Kind::text;
  std::string raw;  // text: entity references unresolved; others: the content between the delimiters
};

struct Node {
  std::variant<Element, Markup> value;

  const Element* element() const { return std::get_if<Element>(&value); }
  const Markup* markup() const { return std::get_if<Markup>(&value); }
};

struct Document {
  std::vector<Node> nodes;  // top level, prolog included

  /// The first top-level element, or null.
  const Element* root() const;
};

/// A document that cannot be read: the parser's description and the line at which
/// it stopped.
struct XmlError {
  std::string description;
  std::size_t line = 1;

  /// "<description> at line: <line>".
  std::string message() const;
};

/// Parses `bytes` (UTF-8). Attribute names repeated in one start tag are refused
/// ("duplicate attribute `name`"), and so is an element nested more than
/// tarven_utils::kMaxNestingDepth deep ("nesting deeper than 100000 levels", at its line). Whitespace-only text is kept only when
/// `keep_blank_text` is set.
std::expected<Document, XmlError> parse_document(std::string_view bytes, bool keep_blank_text = false);

/// The local part of a qualified name ("xsi:type" -> "type").
std::string_view local_name(std::string_view name);

/// The key under which an attribute is read: "@" + its local name, except that
/// names beginning "xmlns" and names with the "xml" prefix are kept whole.
std::string attribute_key(std::string_view name);

}  // namespace mjcf_parser::xml
