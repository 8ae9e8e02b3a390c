#include "tarvenapp/ui/viewer_layout.hpp"

#include <utility>

#include "velkora_editor/view/view.hpp"
#include "velkora_editor/viewport/viewport.hpp"

namespace tarvenapp::ui {

namespace ws = velkora_editor::workspace;
namespace view = velkora_editor::view;

namespace {

// The clauses of a braced list are evaluated in order, a function's arguments are not:
// the lists below are built one after the other so that the leaves take their ids in
// the order they are written.
ws::ViewerLayout tab_group(std::vector<ws::ViewerLayout> children) { return ws::ViewerLayout(ws::Tabs{std::move(children)}); }

ws::ViewerLayout with_free_camera_after_spawn(ws::ViewerLayout layout) {
  layout.options = SHOW_FREE_CAMERA_AFTER_SPAWN;
  return layout;
}

}  // namespace

ws::ViewerLayout view_leaf(std::string title, const char* identity) {
  return ws::ViewerLayout(ws::ViewLeaf{std::move(title), view::ViewIdentity(identity), view::ViewId::next(), {}});
}

ws::ViewerLayout build_viewer_layout(std::vector<ws::ViewerLayout> first, std::vector<ws::ViewerLayout> second) {
  std::vector<ws::ViewerLayout> left{view::new_view<velkora_editor::viewport::Viewport>()};
  if (!first.empty()) left.push_back(tab_group(std::move(first)));
  // Not a braced list grown by one: there GCC 12 warns falsely (-Wstringop-overflow) of a
  // write past the list's single element.
  std::vector<ws::ViewerLayout> columns;
  columns.reserve(2);
  columns.emplace_back(ws::Vertical{std::move(left)});
  if (!second.empty()) columns.emplace_back(ws::Vertical{std::move(second)});
  return ws::ViewerLayout(ws::Horizontal{std::move(columns)});
}

ws::ViewerLayout interactive_viewer_layout() {
  std::vector<ws::ViewerLayout> first{view_leaf("Log", "builtin::log"), view_leaf("Files", "tarven::files")};
  std::vector<ws::ViewerLayout> second{
      tab_group({view_leaf("Joint", "tarven::joint"), view_leaf("Selection", "tarven::selection"),
                 view_leaf("Scene Hierarchy", "tarven::scene_tree"), view_leaf("Dof", "tarven::dof"),
                 view_leaf("Sensors", "tarven::sensors"), view_leaf("Contacts", "tarven::contacts")}),
      tab_group({view_leaf("Actuator", "tarven::actuator"), view_leaf("Scenes", "tarven::scenes"),
                 view_leaf("Gizmos", "tarven::gizmos"), view_leaf("Simulation Flags", "tarven::simulation_flags"),
                 view_leaf("Statistics", "tarven::statistics"), view_leaf("Metrics", "tarven::metrics")})};
  return with_free_camera_after_spawn(build_viewer_layout(std::move(first), std::move(second)));
}

ws::ViewerLayout default_viewer_layout() {
  std::vector<ws::ViewerLayout> first{view_leaf("Log", "builtin::log")};
  std::vector<ws::ViewerLayout> second{
      tab_group({view_leaf("Joint", "tarven::joint"), view_leaf("Sensors", "tarven::sensors")}),
      view_leaf("Actuator", "tarven::actuator"),
      tab_group({view_leaf("Dof", "tarven::dof"), view_leaf("Metrics", "tarven::metrics")})};
  return with_free_camera_after_spawn(build_viewer_layout(std::move(first), std::move(second)));
}

}  // namespace tarvenapp::ui
