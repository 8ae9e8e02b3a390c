#include "collada_counts.hpp"

#include <array>
#include <iterator>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

namespace common_compiler::mesh {

namespace {

// Lists holding all their primitives in one `p`, and lists holding one primitive per `p`.
constexpr std::array<std::string_view, 3> kSinglePLists = {"triangles", "polylist", "lines"};
constexpr std::array<std::string_view, 4> kPerPrimitivePLists = {"polygons", "linestrips", "trifans", "tristrips"};

/// The leading decimal digits of `text` (after blanks and a plus sign), saturated; 0
/// without digits. The attributes are whole numbers by now (`check_collada_integers`).
std::uint64_t declared_count(std::string_view text) {
  std::size_t i = text.find_first_not_of(" \t\r\n");
  if (i < text.size() && text[i] == '+') ++i;
  std::uint64_t count = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    if (count > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::numeric_limits<std::uint64_t>::max();
    count = count * 10 + digit;
  }
  return count;
}

/// Whether every blank-separated token of `text` is a plain decimal number.
bool all_decimal(std::string_view text) {
  for (char c : text)
    if (!(c >= '0' && c <= '9') && c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

std::uint64_t token_count(std::string_view text) {
  std::uint64_t count = 0;
  bool in_token = false;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (!blank && !in_token) ++count;
    in_token = !blank;
  }
  return count;
}

bool is_data_array(std::string_view name) { return name.size() > 6 && name.ends_with("_array"); }

template <std::size_t N>
bool is_one_of(std::string_view name, const std::array<std::string_view, N>& names) {
  for (std::string_view candidate : names)
    if (name == candidate) return true;
  return false;
}

bool is_primitive_list(std::string_view name) {
  return is_one_of(name, kSinglePLists) || is_one_of(name, kPerPrimitivePLists);
}

/// The importer reads as many primitives as the `p` elements hold and asserts (ending
/// the process) that they are as many as declared.
std::expected<void, std::string> check_p_elements(std::string_view name, std::uint64_t count, std::uint64_t p_elements) {
  if (is_one_of(name, kSinglePLists) && p_elements > 1) {
    return std::unexpected(fmt::format("<{}> has {} <p> elements instead of one", name, p_elements));
  }
  if (is_one_of(name, kPerPrimitivePLists) && p_elements != count) {
    return std::unexpected(fmt::format("<{}> declares {} primitives but has {} <p> elements", name, count, p_elements));
  }
  return {};
}

/// Declared counts of the data arrays by id, for the accessors.
using ArrayCounts = std::unordered_map<std::string_view, std::uint64_t>;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b ? std::numeric_limits<std::uint64_t>::max() : a * b;
}

/// An accessor reads offset + count · stride values (stride 1 when absent) of the
/// array its `source` names ("#id"); one naming no array is left to the importer.
std::expected<void, std::string> check_accessor(const pugi::xml_node& accessor, const ArrayCounts& arrays) {
  const std::string_view source = accessor.attribute("source").value();
  if (!source.starts_with('#')) return {};
  const auto array = arrays.find(source.substr(1));
  if (array == arrays.end()) return {};
  const pugi::xml_attribute stride = accessor.attribute("stride");
  const std::uint64_t needed =
      saturating_add(declared_count(accessor.attribute("offset").value()),
                     saturating_multiply(declared_count(accessor.attribute("count").value()),
                                         stride ? declared_count(stride.value()) : 1));
  if (needed > array->second) {
    return std::unexpected(
        fmt::format("<accessor source=\"{}\"> reads {} values of an array of {}", source, needed, array->second));
  }
  return {};
}

/// Elements whose text is a list of numbers or indices of any length.
bool is_data_list(std::string_view name) {
  return is_data_array(name) || name == "p" || name == "v" || name == "vcount" || name == "h";
}

// The importer copies other elements' text into fixed buffers, asserting (ending the
// process) when it does not fit.
constexpr std::size_t kMaxTextLength = 1000;

std::expected<void, std::string> check_element(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  if (!is_data_list(name) && std::string_view(node.child_value()).size() > kMaxTextLength) {
    return std::unexpected(fmt::format("<{}> holds more than {} characters of text", name, kMaxTextLength));
  }
  const pugi::xml_attribute count_attribute = node.attribute("count");
  if (!count_attribute) return {};
  const std::uint64_t count = declared_count(count_attribute.value());
  if (is_data_array(name)) {
    const std::uint64_t values = token_count(node.child_value());
    if (count > values) {
      return std::unexpected(
          fmt::format("<{} id=\"{}\"> declares {} values but holds {}", name, node.attribute("id").value(), count, values));
    }
  } else if (is_primitive_list(name)) {
    if (!node.find_child_by_attribute("input", "semantic", "VERTEX")) {
      return std::unexpected(fmt::format("<{}> has no VERTEX input", name));
    }
    // Each vertex takes max offset + 1 indices of `p`: an offset past the inputs names
    // an index slot that no input fills.
    const auto inputs = static_cast<std::uint64_t>(std::distance(node.children("input").begin(), node.children("input").end()));
    for (const pugi::xml_node& input : node.children("input")) {
      if (declared_count(input.attribute("offset").value()) >= inputs) {
        return std::unexpected(fmt::format("<{}> has an input offset past its {} inputs", name, inputs));
      }
    }
    const auto p_elements = static_cast<std::uint64_t>(std::distance(node.children("p").begin(), node.children("p").end()));
    if (auto checked = check_p_elements(name, count, p_elements); !checked) return checked;
    std::uint64_t indices = 0;
    for (const pugi::xml_node& p : node.children("p")) {
      if (!all_decimal(p.child_value())) return std::unexpected(fmt::format("<{}> has an index that is not a number", name));
      indices += token_count(p.child_value());
    }
    if (count > indices) {
      return std::unexpected(fmt::format("<{}> declares {} primitives but holds {} indices", name, count, indices));
    }
  }
  return {};
}

/// Whether the importer reads the element as geometry: a data array, or an element of
/// <library_geometries>.
bool read_as_geometry(pugi::xml_node node) {
  if (is_data_array(node.name())) return true;
  for (; node; node = node.parent()) {
    if (std::string_view(node.name()) == "library_geometries") return true;
  }
  return false;
}

}  // namespace

std::expected<std::vector<std::string>, std::string> check_collada_counts(const pugi::xml_document& document) {
  ArrayCounts arrays;
  std::vector<pugi::xml_node> accessors;
  std::vector<std::string> warnings;
  // Ids are the document's references: the importer may resolve a repeated one to another
  // element than the one checked here, which matters where it reads geometry. Cameras,
  // lights and nodes that share an id (as some exporters write them) are only warned of.
  std::unordered_map<std::string_view, pugi::xml_node> ids;
  // Depth first without recursion: nesting depth is the file's to choose.
  std::vector<pugi::xml_node> pending{document.document_element()};
  while (!pending.empty()) {
    const pugi::xml_node node = pending.back();
    pending.pop_back();
    if (auto checked = check_element(node); !checked) return std::unexpected(std::move(checked.error()));
    const std::string_view name = node.name();
    if (const pugi::xml_attribute id = node.attribute("id")) {
      const auto [first, inserted] = ids.try_emplace(id.value(), node);
      if (!inserted) {
        if (read_as_geometry(first->second) || read_as_geometry(node)) {
          return std::unexpected(fmt::format("id \"{}\" names more than one element", id.value()));
        }
        warnings.push_back(fmt::format("id \"{}\" names more than one element (<{}> and <{}>), outside the geometry",
                                       id.value(), first->second.name(), node.name()));
      }
    }
    if (is_data_array(name)) {
      arrays.emplace(node.attribute("id").value(), declared_count(node.attribute("count").value()));
    } else if (name == "accessor") {
      accessors.push_back(node);
    }
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
      if (child.type() == pugi::node_element) pending.push_back(child);
  }
  for (const pugi::xml_node& accessor : accessors)
    if (auto checked = check_accessor(accessor, arrays); !checked) return std::unexpected(std::move(checked.error()));
  return warnings;
}

}  // namespace common_compiler::mesh
