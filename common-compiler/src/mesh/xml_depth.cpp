/*
 * Walks the elements depth first with a stack on the heap, so deep input cannot exhaust the call
 * stack, and stops at the first element past the limit.
 */
#include "xml_depth.hpp"

#include <utility>
#include <vector>

#include <tarven_utils/nesting_limit.hpp>

namespace common_compiler::mesh {

std::expected<std::size_t, pugi::xml_node> element_depth(const pugi::xml_document& document) {
  std::size_t deepest = 0;
  std::vector<std::pair<pugi::xml_node, std::size_t>> pending;
  if (document.document_element()) pending.emplace_back(document.document_element(), 1);
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (depth > tarven_utils::kMaxNestingDepth) return std::unexpected(node);
    if (depth > deepest) deepest = depth;
    // Pushed last to first, so the first child is popped first and the walk keeps document order.
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
      if (child.type() == pugi::node_element) pending.emplace_back(child, depth + 1);
  }
  return deepest;
}

}  // namespace common_compiler::mesh
