#pragma once

// What one pane of the workspace's tile tree holds.

#include <string>

#include "app_framework/tiles/tree.hpp"
#include "velkora_editor/view/view_id.hpp"
#include "velkora_editor/view/view_identity.hpp"

namespace velkora_editor::workspace {

struct ViewInstance {
  /// The unique tab title the title index gave it.
  std::string title;
  view::ViewIdentity identity;
  view::ViewId view;
};

using WorkspaceTree = app_framework::tiles::Tree<ViewInstance>;
using WorkspaceTiles = app_framework::tiles::Tiles<ViewInstance>;

/// The workspace tree's id: it seeds the GUI ids, so it is the same every run.
inline constexpr const char* workspace_tree_id = "velkora_editor_workspace";

}  // namespace velkora_editor::workspace
