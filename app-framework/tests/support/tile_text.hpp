#pragma once

// Tile trees of named panes written as text, for tests:
//   tile      := ['~'] (name | kind '[' [child {',' child}] ']')   '~' hides the tile
//   kind      := 'T' (tabs) | 'H' (horizontal) | 'V' (vertical) | 'G' (grid)
//   child     := ['*'] tile [':' share]    '*' the active tab (else the first), a linear share
// Names are lower-case words; children are made before their container, so ids grow
// from the leaves up. The text of a tree prints the same form, with '*' only on an
// active tab that is not the first and shares only where they are explicit.

#include <string>
#include <string_view>

#include "app_framework/tiles/tree.hpp"

namespace tiles_testing {

using NamedTree = app_framework::tiles::Tree<std::string>;

/// Faults (tarven_utils::Fault) on text outside the form.
NamedTree parse_tree(std::string_view text, std::string id = "tree");
/// The tree from its root ("" when it has none).
std::string tree_text(const NamedTree& tree);
std::string tile_text(const NamedTree& tree, app_framework::tiles::TileId tile);
/// The tile of the pane named `name`.
app_framework::tiles::TileId pane_tile(const NamedTree& tree, std::string_view name);

}  // namespace tiles_testing
