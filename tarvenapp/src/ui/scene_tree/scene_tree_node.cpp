/*
 * Formats a node as its kind and index for log text; the geometry with index 3 becomes Geom(3).
 */
#include "tarvenapp/ui/scene_tree/scene_tree_node.hpp"

#include <fmt/format.h>

namespace tarvenapp::ui::scene_tree {

std::string debug(SceneTreeNode node) {
  const char* kind = "Link";
  if (node.kind == SceneTreeNodeKind::Joint) kind = "Joint";
  if (node.kind == SceneTreeNodeKind::Geom) kind = "Geom";
  return fmt::format("{}({})", kind, node.index);
}

}  // namespace tarvenapp::ui::scene_tree
