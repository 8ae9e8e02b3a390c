/*
 * Draws the high-level model as a tree: each body supplies the link in links.first as a root, and
 * draw_link and draw_link_body then call each other down through the child links. A closed node
 * ends the descent, so nothing below it is drawn that frame.
 */
#include "tarvenapp/ui/scene_tree/high_tree_drawer.hpp"

#include <fmt/format.h>

#include "link_node.hpp"
#include "tarvenapp/ui/scene_tree/link_body.hpp"
#include "tarvenapp/ui/scene_tree/tree_labels.hpp"

namespace tarvenapp::ui::scene_tree {

void HighTreeDrawer::draw(DrawContext& context) const {
  for (const auto& body : viewer.apparent().bodies) draw_link(body.links.first, context);
}

void HighTreeDrawer::draw_link(std::uint64_t link, DrawContext& context) const {
  const tarvensim_hl::model::link::LinkView view = viewer.link(link);
  if (!begin_link_node(fmt::format("link_{}", link), high_link_label(view.link, link, context.unique_name),
                       SceneTreeNode::link(link), context))
    return;
  draw_link_body(view, *this, context);
  end_link_node();
}

}  // namespace tarvenapp::ui::scene_tree
