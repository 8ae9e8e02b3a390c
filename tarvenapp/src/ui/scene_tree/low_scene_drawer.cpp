/*
 * Draws one link of the low-level scene and its subtree by recursion, placing the joint and
 * collider rows between the link's header and its child links. Records refer to each other by
 * index into the scene's arrays.
 */
#include "tarvenapp/ui/scene_tree/low_scene_drawer.hpp"

#include <fmt/format.h>

#include "link_node.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvenapp/ui/scene_tree/tree_labels.hpp"

namespace tarvenapp::ui::scene_tree {

void LowSceneDrawer::draw_link(const tarvensim_core::model::scene::LowPhyScene& scene, std::uint64_t link,
                               DrawContext& context) const {
  const tarvensim_core::model::link::Link& record = tarven_utils::at_checked(scene.links, link);
  // The low_ prefix keeps the open state of low-level link 0 apart from that of high-level link 0,
  // which is drawn in the same child window. A closed node returns before end_link_node, as
  // nothing was pushed for it.
  if (!begin_link_node(fmt::format("low_link_{}", link), low_link_label(link), SceneTreeNode::link(link), context))
    return;
  ++context.depth;
  // A link has one joint or none; kAbsentIndex marks none and must be ruled out before the lookup.
  if (context.joints && record.joint != tarvensim_core::model::kAbsentIndex) {
    const auto& joint = tarven_utils::at_checked(scene.joints.joints, record.joint);
    draw_node_row(low_joint_label(joint.kind, record.joint), fmt::format("low_joint_{}", record.joint),
                  SceneTreeNode::joint(record.joint), context);
  }
  if (context.geometries)
    for (const std::uint64_t collider : record.colliders)
      draw_node_row(collider_label(tarven_utils::at_checked(scene.colliders, collider).shape, collider),
                    fmt::format("low_collider_{}", collider), SceneTreeNode::geom(collider), context);
  for (const std::uint64_t child : record.children) draw_link(scene, child, context);
  --context.depth;
  end_link_node();
}

}  // namespace tarvenapp::ui::scene_tree
