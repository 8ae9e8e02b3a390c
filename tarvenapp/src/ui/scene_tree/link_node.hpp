#pragma once

// The pieces both scene tree drawers are made of: a link node's header row and a
// selectable row of the node's body.

#include <string>

#include "tarvenapp/ui/scene_tree/draw_context.hpp"
#include "tarvenapp/ui/scene_tree/scene_tree_node.hpp"

namespace tarvenapp::ui::scene_tree {

/// A link node's header: the collapse arrow, drawn with no horizontal item spacing,
/// whose open state is kept under `id` (collapsed at first, forced open while "Expand
/// All" is set, and left open afterwards), then a selectable showing `label`, selected
/// when `node` is; a click on the selectable goes to the view state's click handler.
/// Returns whether the node is open; then the body follows, indented, and is closed
/// with end_link_node.
bool begin_link_node(const std::string& id, const std::string& label, SceneTreeNode node, DrawContext& context);
void end_link_node();

/// A selectable row showing `label` (unique within the node as `label` + `id`),
/// selected when `node` is; a click goes to the view state's click handler.
void draw_node_row(const std::string& label, const std::string& id, SceneTreeNode node, DrawContext& context);

}  // namespace tarvenapp::ui::scene_tree
