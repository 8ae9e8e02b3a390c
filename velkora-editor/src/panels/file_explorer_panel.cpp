/*
 * Draws the file explorer's tree as full-width ImGui rows and reports which path the user chose in
 * this frame. The tree is walked recursively: a click on a folder opens or closes it in place, and
 * a choice made deeper down is handed up through the callers.
 */
#include <fmt/format.h>
#include <imgui.h>

#include <string>

#include "app_framework/app/app.hpp"
#include "is_dir.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/utf8.hpp"
#include "velkora_editor/panels/file_explorer.hpp"
#include "velkora_editor/style/glyph_text.hpp"

namespace velkora_editor::panels {

namespace fs = std::filesystem;

namespace {

bool row(bool selected, std::string_view label, ImGuiSelectableFlags flags) {
  // Symbols such as the folder sign are swapped for the code points under which the editor's font
  // holds them. The copy also supplies the terminator that a string_view may lack.
  const std::string text = style::glyph_text(label);
  return ImGui::Selectable(text.c_str(), selected, flags,
                           ImVec2(ImGui::GetContentRegionAvail().x, ImGui::GetFrameHeight()));
}

/// The node's file name, or the whole path when it has none ("." shows as ".").
std::string row_name(const fs::path& path) {
  const fs::path name = path.has_filename() ? path.filename() : path;
  if (!tarven_utils::text::is_valid_utf8(name.native())) tarven_utils::fault("invalid file name");
  return name.native();
}

}  // namespace

bool FileExplorerPanel::selectable_row(bool selected, std::string_view label) {
  return row(selected, label, ImGuiSelectableFlags_None);
}

std::optional<fs::path> FileExplorerPanel::show_file_tree(FileTree& node, const std::optional<fs::path>& selected,
                                                          const Extensions& extensions) {
  const bool is_selected = selected && *selected == node.path;
  const std::string name = row_name(node.path);
  bool chosen = false;
  // The path keeps the ids of equally named rows in different folders apart.
  ImGui::PushID(node.path.c_str());
  if (is_dir(node.path)) {
    const std::string label = fmt::format("{} {} {}", node.children ? "➖" : "➕", "📂", name);
    if (row(is_selected, label, ImGuiSelectableFlags_AllowDoubleClick)) {
      if (node.children) {
        // Dropping the list discards the whole subtree, so the next expand reads the folder from
        // disk again instead of returning early.
        node.children.reset();
      } else if (auto expanded = node.expand(extensions); !expanded) {
        TARVEN_LOG_ERROR("velkora_editor::panels", "Failed to toggle expand: {}", expanded.error().message());
      }
      chosen = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    }
  } else {
    chosen = row(is_selected, fmt::format("{} {}", "📄", name), ImGuiSelectableFlags_None);
  }
  std::optional<fs::path> result;
  if (node.children) {
    ImGui::PushID("child_indent");
    ImGui::Indent();
    // The break still passes the Unindent and PopID calls, which keeps ImGui's stacks balanced;
    // siblings after the chosen row are not drawn in this frame.
    for (FileTree& child : *node.children)
      if ((result = show_file_tree(child, selected, extensions))) break;
    ImGui::Unindent();
    ImGui::PopID();
  } else if (chosen) {
    // Reached only by a node without a child list after the click.
    result = node.path;
  }
  ImGui::PopID();
  return result;
}

void FileExplorerPlugin::build(app_framework::app::App& app) { app.init_resource<FileExplorer>(); }

}  // namespace velkora_editor::panels
