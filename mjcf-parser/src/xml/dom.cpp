#include "mjcf_parser/xml/dom.hpp"

#include <fmt/format.h>
#include <pugixml.hpp>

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

// Line feeds counted from the start of the source, remembered between calls so that
// a document is scanned once while its elements are visited in order.
class LineCounter {
public:
  explicit LineCounter(std::string_view source) : source_(source) {}

  std::size_t line_at(std::size_t offset) {
    offset = std::min(offset, source_.size());
    if (offset < position_) {
      position_ = 0;
      line_ = 1;
    }
    line_ += static_cast<std::size_t>(std::count(source_.begin() + static_cast<std::ptrdiff_t>(position_),
                                                  source_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
    position_ = offset;
    return line_;
  }

private:
  std::string_view source_;
  std::size_t position_ = 0;
  std::size_t line_ = 1;
};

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

  std::optional<XmlError> build(const pugi::xml_node& parent, std::vector<Node>& out) {
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
      std::ptrdiff_t offset = node.offset_debug();
      std::size_t at = offset < 0 ? 0 : static_cast<std::size_t>(offset);
      switch (node.type()) {
        case pugi::node_element: {
          StartTag tag = scan_start_tag(source_, at);
          Element element;
          element.name = node.name();
          element.line = lines_.line_at(tag.close);
          std::set<std::string_view> names;
          for (const Attribute& attribute : tag.attributes) {
            if (!names.insert(attribute.name).second)
              return XmlError{fmt::format("duplicate attribute `{}`", attribute.name), element.line};
          }
          element.attributes = std::move(tag.attributes);
          if (auto error = build(node, element.children)) return error;
          out.push_back(Node{std::move(element)});
          break;
        }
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
          out.push_back(Node{Markup{Markup::Kind::processing_instruction, scan_until(source_, at, "?>")}});
          break;
        case pugi::node_declaration:
          out.push_back(Node{Markup{Markup::Kind::declaration, scan_until(source_, at, "?>")}});
          break;
        case pugi::node_doctype:
          out.push_back(Node{Markup{Markup::Kind::doctype, node.value()}});
          break;
        default:
          break;
      }
    }
    return std::nullopt;
  }

  std::size_t line_at(std::size_t offset) { return LineCounter(source_).line_at(offset); }

private:
  std::string_view source_;
  LineCounter lines_;
  bool keep_blank_;
};

}  // namespace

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
