/*
 * Walks a parsed COLLADA tree and stops at the first number that the shared token readers refuse,
 * giving its line and a message. One entry point hands each element to check_attributes for its
 * integer attributes, the other hands the elements named in kRealLists to check_text for their
 * real values. Neither depends on the other, and both use the same explicit-stack walk. Lines come
 * from pugixml's parse offsets looked up in the caller's text, so that text has to be the one the
 * document was parsed from.
 */
#include "collada_numbers.hpp"

#include "number_token.hpp"

#include <fmt/format.h>
#include <tarven_utils/text.hpp>
#include <tarven_utils/text_lines.hpp>
#include <tarven_utils/utf8.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace common_compiler::mesh {

using tarven_utils::text::escape_invalid_utf8;
using tarven_utils::text::line_at;
using tarven_utils::text::quoted_excerpt;

namespace {

// Matched by exact element name, so the text of an int_array or a Name_array is not checked here.
constexpr std::array<std::string_view, 9> kRealLists = {"float_array", "matrix", "translate", "rotate", "scale",
                                                        "lookat",      "skew",   "color",     "float"};

bool is_real_list(std::string_view name) {
  return std::find(kRealLists.begin(), kRealLists.end(), name) != kRealLists.end();
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The attributes the importer reads as unsigned 32-bit integers: counts, strides, offsets
// and input sets.
constexpr std::array<std::string_view, 4> kWholeNumberAttributes = {"count", "stride", "offset", "set"};
// 2^32 - 1, held in 64 bits because it is past the signed 32-bit range.
constexpr std::int64_t kMaxWholeNumber = 4294967295;

// Gives a view into `text`, empty when it holds nothing but blanks. For " 12 " the first kept
// index is 1 and the last is 2, so the length is 2 + 1 - 1 = 2.
std::string_view without_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
}

/// "<{element} id=\"{id}\">", or with its `source` where it has no id.
std::string element_text(const pugi::xml_node& node) {
  // An id is preferred; an element without one is still recognisable by the source it refers to.
  for (const char* key : {"id", "source"}) {
    if (const pugi::xml_attribute a = node.attribute(key)) {
      return fmt::format("<{} {}=\"{}\">", node.name(), key, escape_invalid_utf8(a.value()));
    }
  }
  return fmt::format("<{}>", node.name());
}

/// The first integer attribute of `node` that is not a whole number in range, XML blanks
/// around it aside.
std::expected<void, BadColladaNumber> check_attributes(const pugi::xml_node& node, std::string_view document_text) {
  // The order of the list decides what is reported: with both a bad offset and a bad count, count
  // is named.
  for (std::string_view key : kWholeNumberAttributes) {
    // pugixml wants a terminated string; data() gives one because the keys are whole string
    // literals.
    const pugi::xml_attribute attribute = node.attribute(key.data());
    if (!attribute) continue;
    const std::string_view token = without_blanks(attribute.value());
    if (detail::read_whole_number(token, 0, kMaxWholeNumber)) continue;
    return std::unexpected(BadColladaNumber{
        line_at(document_text, static_cast<std::size_t>(node.offset_debug())),
        fmt::format("{} {} {} is not a whole number in [0, {}]", element_text(node), key, quoted_excerpt(token),
                    kMaxWholeNumber)});
  }
  return {};
}

/// The first token of `node`'s text that does not read, with its line.
std::expected<void, BadColladaNumber> check_text(const pugi::xml_node& node, std::string_view document_text) {
  // An element's text can be split into several children, by a comment for instance. Each piece is
  // tokenised on its own, and nested elements are left to the walk in check_collada_numbers.
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata) continue;
    const std::string_view value = child.value();
    for (std::size_t at = 0; at < value.size();) {
      if (is_blank(value[at])) {
        ++at;
        continue;
      }
      // The token runs to the next blank or the end of the piece: in "1.0 2.5" the first is [0,
      // 3), then the blank at 3 is skipped and the second is [4, 7).
      const std::size_t end = std::min(
          static_cast<std::size_t>(std::find_if(value.begin() + static_cast<std::ptrdiff_t>(at), value.end(), is_blank) -
                                   value.begin()),
          value.size());
      const std::string_view token = value.substr(at, end - at);
      if (!detail::read_decimal_f32(token)) {
        // The parser has made every line end of the text a LF.
        const std::size_t start_line = line_at(document_text, static_cast<std::size_t>(child.offset_debug()));
        const auto line = start_line + static_cast<std::size_t>(std::count(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        const std::string id = node.attribute("id") ? fmt::format(" id=\"{}\"", escape_invalid_utf8(node.attribute("id").value())) : "";
        return std::unexpected(BadColladaNumber{
            line, fmt::format("<{}{}> value {} is not a finite decimal number", node.name(), id,
                              quoted_excerpt(token))});
      }
      at = end;
    }
  }
  return {};
}

}  // namespace

std::expected<void, BadColladaNumber> check_collada_integers(const pugi::xml_document& document,
                                                             std::string_view text) {
  // Depth first without recursion: nesting depth is the file's to choose.
  std::vector<pugi::xml_node> pending{document.document_element()};
  // A document without a root element starts with a null node, which has no attributes or
  // children, so the check succeeds.
  while (!pending.empty()) {
    const pugi::xml_node node = pending.back();
    pending.pop_back();
    if (auto checked = check_attributes(node, text); !checked) return checked;
    // Children are pushed last to first so that the first is popped first; the failure reported is
    // therefore the earliest element in document order.
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
      if (child.type() == pugi::node_element) pending.push_back(child);
  }
  return {};
}

std::expected<void, BadColladaNumber> check_collada_numbers(const pugi::xml_document& document, std::string_view text) {
  // Depth first without recursion: nesting depth is the file's to choose.
  std::vector<pugi::xml_node> pending{document.document_element()};
  while (!pending.empty()) {
    const pugi::xml_node node = pending.back();
    pending.pop_back();
    if (is_real_list(node.name()))
      if (auto checked = check_text(node, text); !checked) return checked;
    // Pushed in reverse for document order, as in check_collada_integers. Children of a listed
    // element are walked too.
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
      if (child.type() == pugi::node_element) pending.push_back(child);
  }
  return {};
}

}  // namespace common_compiler::mesh
