#pragma once

// A camera viewport: a bordered widget over the main window camera's picture showing
// what camera `camera_index` of world `sim_world_index` sees. The shell makes and
// updates its node; a viewport naming no world or camera is skipped with a warning.

#include <cstddef>

#include "tarven_render/command/sync_command.hpp"
#include "tarven_render/widget/widget_id.hpp"
#include "tarven_render/widget/widget_layout.hpp"

namespace tarven_render::widget::camera_vp {

struct CameraViewport {
  WidgetLayout layout;
  std::size_t sim_world_index = 0;
  std::size_t camera_index = 0;
};

/// Spawns the viewport's node and records it in `WidgetEntityMap`.
class CreateCameraViewport final : public command::SyncCommand {
public:
  CreateCameraViewport(WidgetId id, CameraViewport viewport) : id_(id), viewport_(viewport) {}
  void apply(app_framework::ecs::World& world) && override;
  WidgetId id() const { return id_; }
  const CameraViewport& viewport() const { return viewport_; }

private:
  WidgetId id_;
  CameraViewport viewport_;
};

/// Gives the viewport's node new lengths and camera; nothing when the service has no
/// entity for the id.
class UpdateCameraViewport final : public command::SyncCommand {
public:
  UpdateCameraViewport(WidgetId id, CameraViewport viewport) : id_(id), viewport_(viewport) {}
  void apply(app_framework::ecs::World& world) && override;
  WidgetId id() const { return id_; }
  const CameraViewport& viewport() const { return viewport_; }

private:
  WidgetId id_;
  CameraViewport viewport_;
};

}  // namespace tarven_render::widget::camera_vp
