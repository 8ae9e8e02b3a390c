/*
 * Draws what lies under an open high-level link: joint rows, then geometry rows, then child links,
 * which go back through the drawer and so recurse. The two filters hide rows only; child links are
 * visited whatever they say.
 */
#include "tarvenapp/ui/scene_tree/link_body.hpp"

#include <imgui.h>

#include <string>

#include "tarven_utils/index_check.hpp"
#include "tarvenapp/ui/scene_tree/scene_tree_node.hpp"
#include "tarvenapp/ui/scene_tree/scene_tree_view_state.hpp"
#include "velkora_editor/style/glyph_text.hpp"

namespace tarvenapp::ui::scene_tree {
namespace {

/// One selectable row; the node is its ImGui id, so rows of equal text stay apart.
void selectable_row(const std::string& text, SceneTreeNode node, DrawContext& context) {
  // Kind and index are both pushed, since joint 2 and geometry 2 have the same index and would
  // share an id if their text matched too.
  ImGui::PushID(static_cast<int>(node.kind));
  ImGui::PushID(static_cast<int>(node.index));
  if (ImGui::Selectable(velkora_editor::style::glyph_text(text).c_str(), context.state.selection.contains(node)))
    context.state.handle_selection_click(node);
  ImGui::PopID();
  ImGui::PopID();
}

}  // namespace

void draw_link_body(const tarvensim_hl::model::link::LinkView& link, const HighTreeDrawer& drawer,
                    DrawContext& context) {
  ++context.depth;
  if (context.joints && link.link.joints) {
    // A link's joints are one contiguous run, given as first and count: 4 and 3 stand for joints
    // 4, 5 and 6.
    const auto [first, count] = *link.link.joints;
    for (std::uint64_t j = first; j < first + count; ++j) {
      const auto& name = tarven_utils::at_checked(link.apparent.joints, j).joint.name;
      selectable_row("🔗" + context.get_joint_display_name(name, j), SceneTreeNode::joint(j), context);
    }
  }
  if (context.geometries) {
    for (const std::uint64_t g : link.link.geoms) {
      const auto& name = tarven_utils::at_checked(link.apparent.geoms, g).geometry.name;
      selectable_row("🔶" + context.get_geom_display_name(name, g), SceneTreeNode::geom(g), context);
    }
  }
  for (const std::uint64_t child : link.link.children) drawer.draw_link(child, context);
  --context.depth;
}

}  // namespace tarvenapp::ui::scene_tree
