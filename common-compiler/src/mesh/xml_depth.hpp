#pragma once

// How deep the elements of an XML document nest, found without recursion.

#include <cstddef>
#include <expected>

#include <pugixml.hpp>

namespace common_compiler::mesh {

/// The depth of the deepest element (the document element is at depth 1), or the first
/// element, in document order, one level deeper than `tarven_utils::kMaxNestingDepth`.
std::expected<std::size_t, pugi::xml_node> element_depth(const pugi::xml_document& document);

}  // namespace common_compiler::mesh
