/*
 * Walks a layout tree recursively, in one function to build text and in another to gather ids.
 * Both handle a leaf first through leaf() and otherwise visit the container's children in stored
 * order, so reordering children changes either result.
 */
#pragma once

// A docked layout as text, for comparing trees: a leaf as "Title=identity", a tab group
// as Tabs[...], a split as H[...] or V[...]; and the leaves' view ids, depth first.

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "velkora_editor/workspace/viewer_layout.hpp"

namespace tarvenapp_test {

inline std::string layout_shape(const velkora_editor::workspace::ViewerLayout& layout) {
  namespace ws = velkora_editor::workspace;
  if (const ws::ViewLeaf* leaf = layout.leaf()) return leaf->title + "=" + std::string(leaf->identity.text());
  return std::visit(
      [](const auto& node) -> std::string {
        using Node = std::decay_t<decltype(node)>;
        // Leaves have already returned above, but std::visit compiles this lambda for the leaf
        // alternative too, which needs a branch that doesn't touch children.
        if constexpr (std::is_same_v<Node, ws::ViewLeaf>) {
          return {};
        } else {
          // A horizontal split of leaf A=1 and a tab group of B=2 and C=3 gives "H[A=1, Tabs[B=2,
          // C=3]]".
          std::string text = std::is_same_v<Node, ws::Tabs> ? "Tabs[" : std::is_same_v<Node, ws::Horizontal> ? "H[" : "V[";
          for (std::size_t i = 0; i < node.children.size(); ++i)
            text += (i ? ", " : "") + layout_shape(node.children[i]);
          return text + "]";
        }
      },
      layout.kind());
}

// Appends to `ids` without clearing it, which lets the recursion share one vector.
inline void collect_view_ids(const velkora_editor::workspace::ViewerLayout& layout, std::vector<std::uint64_t>& ids) {
  namespace ws = velkora_editor::workspace;
  if (const ws::ViewLeaf* leaf = layout.leaf()) return ids.push_back(leaf->id.get());
  std::visit(
      [&](const auto& node) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(node)>, ws::ViewLeaf>)
          for (const ws::ViewerLayout& child : node.children) collect_view_ids(child, ids);
      },
      layout.kind());
}

inline std::vector<std::uint64_t> view_ids(const velkora_editor::workspace::ViewerLayout& layout) {
  std::vector<std::uint64_t> ids;
  collect_view_ids(layout, ids);
  return ids;
}

}  // namespace tarvenapp_test
