#pragma once

// The node hierarchy of a glTF document: nodes name their children by index, so a file
// can make a graph of any shape. glTF asks for disjoint trees; they are checked without
// recursion.

#include <expected>
#include <string>

#include <tiny_gltf.h>

namespace common_compiler::mesh {

/// Every child index names a node, no node is the child of two nodes or of itself or its
/// descendants, and no tree nests deeper than `tarven_utils::kMaxNestingDepth`. Fails with
/// "node {i} names child {c} of {n} nodes", "node {c} is a child of nodes {p} and {q}",
/// "node {i} is its own ancestor" or "node {i}: nesting deeper than {N} levels".
std::expected<void, std::string> check_node_trees(const tinygltf::Model& model);

}  // namespace common_compiler::mesh
