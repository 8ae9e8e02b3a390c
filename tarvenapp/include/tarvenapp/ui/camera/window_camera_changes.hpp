#pragma once

// The change record of one run of the window camera sync: which viewports must claim
// their camera again, which lost their marker or frame, which are gone, and which window
// cameras need their output written.

#include <cstddef>
#include <functional>
#include <unordered_set>

#include "app_framework/ecs/entity.hpp"
#include "tarvenapp/ui/camera/window_camera_sync_params.hpp"

namespace tarvenapp::ui::camera {

struct EntityHash {
  std::size_t operator()(app_framework::ecs::Entity entity) const {
    return std::hash<std::uint64_t>{}((static_cast<std::uint64_t>(entity.generation) << 32) | entity.index);
  }
};
using EntitySet = std::unordered_set<app_framework::ecs::Entity, EntityHash>;

struct WindowCameraChanges {
  /// Viewports whose binding must be (re)claimed.
  EntitySet changed_viewports;
  /// Entities that lost `ViewActive` or `ViewportFrame`.
  EntitySet deactivated_viewports;
  /// Entities that lost `ViewportState`.
  EntitySet removed_viewports;
  /// Window cameras whose output must be rewritten.
  EntitySet changed_cameras;

  bool viewports_changed() const {
    return !changed_viewports.empty() || !deactivated_viewports.empty() || !removed_viewports.empty();
  }
};

/// Collects the changes since the last run: changed, shown and new viewports; window
/// cameras just made (with every viewport showing them) or switched; the removal notices;
/// and, for windows resized or rescaled, the cameras of the viewports lying in them.
/// Drains both window message readers.
WindowCameraChanges collect_window_camera_changes(WindowCameraSyncParams& params);

}  // namespace tarvenapp::ui::camera
