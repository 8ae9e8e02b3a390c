#pragma once

// What the scene tree hands down while it is drawn: how deep the current link body
// nests, the view state that row clicks go to, and the view's switches as they were
// when the tree started (a click in this frame changes the state, not the tree's look).

#include <cstdint>
#include <optional>
#include <string>

namespace tarvenapp::ui::scene_tree {

struct SceneTreeViewState;

struct DrawContext {
  /// 0 when the tree starts; one more inside each link body being drawn.
  std::uint64_t depth = 0;
  SceneTreeViewState& state;
  /// "Unique Name": full link names, and joint and geometry rows named by their names.
  bool unique_name = false;
  /// "Geometries": geometry (collider) rows in link bodies.
  bool geometries = false;
  /// "Joints": joint rows in link bodies.
  bool joints = false;
  /// "Expand All": link nodes forced open.
  bool expand_all = false;

  /// A joint row's name: with "Unique Name" and a name, its last '/'-separated segment;
  /// otherwise "Joint-{index}".
  std::string get_joint_display_name(const std::optional<std::string>& name, std::uint64_t index) const;
  /// The same for a geometry row, "Geom-{index}" otherwise.
  std::string get_geom_display_name(const std::optional<std::string>& name, std::uint64_t index) const;
};

}  // namespace tarvenapp::ui::scene_tree
