#include "mjcf_parser/xml/dom.hpp"

#include <fmt/format.h>
#include <pugixml.hpp>
#include <tarven_utils/nesting_limit.hpp>
#include <tarven_utils/text_lines.hpp>

#include <algorithm>
#include <optional>
#include <set>

namespace mjcf_parser::xml {
namespace {

// pugixml checks the syntax; the raw parts (attribute text with its tabs and line
// breaks, quote characters, markup text) are taken from the source bytes at the
// offsets pugixml reports, with every conversion turned off.
constexpr unsigned int kParseFlags = pugi::parse_cdata | pugi::parse_pi | pugi::parse_comments |
                                     pugi::parse_declaration | pugi::parse_doctype;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct StartTag {
  std::vector<Attribute> attributes;
  std::size_t close = 0;  // offset of the closing ">"
};

// Reads the attributes of the start tag whose name begins at `name_offset`. The tag
// has already passed pugixml's syntax check.
StartTag scan_start_tag(std::string_view source, std::size_t name_offset) {
  StartTag tag;
  std::size_t i = name_offset;
  while (i < source.size() && !is_space(source[i]) && source[i] != '>' && source[i] != '/') ++i;
  while (i < source.size()) {
    while (i < source.size() && is_space(source[i])) ++i;
    if (i >= source.size() || source[i] == '>') break;
    if (source[i] == '/') {
      ++i;
      continue;
    }
    std::size_t name_start = i;
    while (i < source.size() && !is_space(source[i]) && source[i] != '=') ++i;
    Attribute attribute;
    attribute.name = std::string(source.substr(name_start, i - name_start));
    while (i < source.size() && source[i] != '"' && source[i] != '\'') ++i;
    if (i >= source.size()) break;
    attribute.quote = source[i];
    std::size_t value_start = ++i;
    while (i < source.size() && source[i] != attribute.quote) ++i;
    attribute.raw_value = std::string(source.substr(value_start, i - value_start));
    ++i;
    tag.attributes.push_back(std::move(attribute));
  }
  tag.close = i;
  return tag;
}

// The raw text of a processing instruction or declaration starting at `offset`, up
// to the closing "?>".
std::string scan_until(std::string_view source, std::size_t offset, std::string_view end) {
  std::size_t stop = source.find(end, offset);
  if (stop == std::string_view::npos) stop = source.size();
  return std::string(source.substr(offset, stop - offset));
}

class Builder {
public:
  Builder(std::string_view source, bool keep_blank_text) : source_(source), lines_(source), keep_blank_(keep_blank_text) {}

  /// Converts the children of `root` into `out`, depth first with an explicit stack:
  /// an element is appended to its parent's list before its own children are read
  /// into it, and a list only grows while it is on top of the stack.
  std::optional<XmlError> build(const pugi::xml_node& root, std::vector<Node>& out) {
    struct Level {
      pugi::xml_node next;
      std::vector<Node>* out;
    };
    std::vector<Level> stack{{root.first_child(), &out}};
    while (!stack.empty()) {
      Level& level = stack.back();
      const pugi::xml_node node = level.next;
      if (!node) {
        stack.pop_back();
        continue;
      }
      level.next = node.next_sibling();
      std::vector<Node>& list = *level.out;
      if (node.type() != pugi::node_element) {
        add_markup(node, list);
        continue;
      }
      auto element = read_element(node, stack.size());
      if (!element) return std::move(element.error());
      list.push_back(Node{std::move(*element)});
      stack.push_back(Level{node.first_child(), &std::get<Element>(list.back().value).children});
    }
    return std::nullopt;
  }

  std::size_t line_at(std::size_t offset) { return tarven_utils::text::line_at(source_, offset); }

private:
  static std::size_t offset_of(const pugi::xml_node& node) {
    std::ptrdiff_t offset = node.offset_debug();
    return offset < 0 ? 0 : static_cast<std::size_t>(offset);
  }

  /// The element's name, line and attributes, without its children; `depth` is 1
  /// for a top-level element.
  std::expected<Element, XmlError> read_element(const pugi::xml_node& node, std::size_t depth) {
    StartTag tag = scan_start_tag(source_, offset_of(node));
    Element element;
    element.name = node.name();
    element.line = lines_.line_at(tag.close);
    if (depth > tarven_utils::kMaxNestingDepth)
      return std::unexpected(XmlError{tarven_utils::nesting_too_deep_message(), element.line});
    std::set<std::string_view> names;
    for (const Attribute& attribute : tag.attributes) {
      if (!names.insert(attribute.name).second)
        return std::unexpected(XmlError{fmt::format("duplicate attribute `{}`", attribute.name), element.line});
    }
    element.attributes = std::move(tag.attributes);
    return element;
  }

  void add_markup(const pugi::xml_node& node, std::vector<Node>& out) {
    switch (node.type()) {
      case pugi::node_pcdata: {
        std::string_view text = node.value();
        bool blank = std::all_of(text.begin(), text.end(), is_space);
        if (!blank || keep_blank_) out.push_back(Node{Markup{Markup::Kind::text, std::string(text)}});
        break;
      }
      case pugi::node_cdata:
        out.push_back(Node{Markup{Markup::Kind::cdata, node.value()}});
        break;
      case pugi::node_comment:
        out.push_back(Node{Markup{Markup::Kind::comment, node.value()}});
        break;
      case pugi::node_pi:
        out.push_back(Node{Markup{Markup::Kind::processing_instruction, scan_until(source_, offset_of(node), "?>")}});
        break;
      case pugi::node_declaration:
        out.push_back(Node{Markup{Markup::Kind::declaration, scan_until(source_, offset_of(node), "?>")}});
        break;
      case pugi::node_doctype:
        out.push_back(Node{Markup{Markup::Kind::doctype, node.value()}});
        break;
      default:
        break;
    }
  }

  std::string_view source_;
  tarven_utils::text::LineCounter lines_;
  bool keep_blank_;
};

}  // namespace

Element::~Element() {
  // Each list taken out leaves its elements childless, so destroying it nests no
  // further destructor calls; the lists of their children wait on the heap.
  if (children.empty()) return;
  std::vector<std::vector<Node>> pending;
  pending.push_back(std::move(children));
  while (!pending.empty()) {
    std::vector<Node> nodes = std::move(pending.back());
    pending.pop_back();
    for (Node& node : nodes) {
      if (Element* element = std::get_if<Element>(&node.value); element && !element->children.empty())
        pending.push_back(std::move(element->children));
    }
  }
}

const Element* Document::root() const {
  for (const Node& node : nodes) {
    if (const Element* element = node.element()) return element;
  }
  return nullptr;
}

std::string XmlError::message() const { return fmt::format("{} at line: {}", description, line); }

std::expected<Document, XmlError> parse_document(std::string_view bytes, bool keep_blank_text) {
  pugi::xml_document document;
  unsigned int flags = kParseFlags | (keep_blank_text ? pugi::parse_ws_pcdata : 0u);
  pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size(), flags, pugi::encoding_utf8);
  Builder builder(bytes, keep_blank_text);
  if (!result) {
    std::size_t offset = result.offset < 0 ? 0 : static_cast<std::size_t>(result.offset);
    return std::unexpected(XmlError{result.description(), builder.line_at(offset)});
  }
  Document out;
  if (auto error = builder.build(document, out.nodes)) return std::unexpected(std::move(*error));
  return out;
}

std::string_view local_name(std::string_view name) {
  std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string attribute_key(std::string_view name) {
  bool keep_whole = name.starts_with("xmlns") || name.starts_with("xml:");
  return "@" + std::string(keep_whole ? name : local_name(name));
}

}  // namespace mjcf_parser::xml
