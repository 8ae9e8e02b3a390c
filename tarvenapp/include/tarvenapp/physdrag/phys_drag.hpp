#pragma once

// Pulling a body of world 0 with the mouse: Ctrl + left press on a body grabs it through
// the simulator's pick-and-drag data, and while both are held the cursor moves the drag
// target over a plane that faces the system camera as it was when the drag began.

#include <optional>

#include <Eigen/Core>

#include "app_framework/app/plugin.hpp"
#include "app_framework/transform/transform.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::physdrag {

/// The drag as the simulator sees it (resource).
struct PhysDragger {
  /// The latest target in world coordinates; none while nothing is dragged.
  std::optional<Eigen::Vector3f> target;
  /// The length of the pick ray.
  float max_pick_distance = 100.0f;
  /// Draws the grabbed point, the target and the line between them.
  bool draw_gizmos = true;
};

/// The mouse side of a drag (resource).
struct DesktopDragState {
  /// The system camera's global transform when the drag began; the drag plane and the
  /// cursor rays keep it.
  app_framework::transform::GlobalTransform camera_transform;
  /// The world point the pick hit.
  Eigen::Vector3f anchor = Eigen::Vector3f::Zero();
  bool dragging = false;
};

/// A new drag target in world coordinates (message).
struct DragTargetEvent {
  Eigen::Vector3f target = Eigen::Vector3f::Zero();
};

/// Inserts `PhysDragger` (replacing one there) and `DesktopDragState` (unless there),
/// registers `DragTargetEvent` and adds the chained systems `desktop_drag_input_system`,
/// `desktop_drag_update_system` and `phys_drag_system` to Update, run only while the
/// editor plays.
class PhysDragPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp::physdrag

TARVEN_TYPE_NAME(tarvenapp::physdrag::PhysDragger, "tarvenapp::physdrag::PhysDragger");
TARVEN_TYPE_NAME(tarvenapp::physdrag::DesktopDragState, "tarvenapp::physdrag::DesktopDragState");
TARVEN_TYPE_NAME(tarvenapp::physdrag::DragTargetEvent, "tarvenapp::physdrag::DragTargetEvent");
TARVEN_TYPE_NAME(tarvenapp::physdrag::PhysDragPlugin, "tarvenapp::physdrag::PhysDragPlugin");
