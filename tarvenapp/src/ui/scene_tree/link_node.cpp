#include "link_node.hpp"

#include <imgui.h>

#include "tarvenapp/ui/scene_tree/scene_tree_view_state.hpp"
#include "velkora_editor/style/glyph_text.hpp"

namespace tarvenapp::ui::scene_tree {

bool begin_link_node(const std::string& id, const std::string& label, SceneTreeNode node, DrawContext& context) {
  if (context.expand_all) ImGui::SetNextItemOpen(true, ImGuiCond_Always);
  // With an empty label and no item spacing the tree node's hit box is its arrow alone,
  // so that a click on the text below reaches the selectable instead.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, ImGui::GetStyle().ItemSpacing.y));
  const bool open = ImGui::TreeNodeEx(id.c_str(), ImGuiTreeNodeFlags_NoTreePushOnOpen, "%s", "");
  // The arrow is drawn from the frame padding on, past the node's own width.
  ImGui::SameLine(0.0f, ImGui::GetStyle().FramePadding.x);
  draw_node_row(label, id, node, context);
  ImGui::PopStyleVar();
  // The body nests (indented, in the node's id scope) after the header's selectable.
  if (open) ImGui::TreePush(id.c_str());
  return open;
}

void end_link_node() { ImGui::TreePop(); }

void draw_node_row(const std::string& label, const std::string& id, SceneTreeNode node, DrawContext& context) {
  const std::string text = velkora_editor::style::glyph_text(label) + "##" + id;
  if (ImGui::Selectable(text.c_str(), context.state.selection.contains(node)))
    context.state.handle_selection_click(node);
}

}  // namespace tarvenapp::ui::scene_tree
