#pragma once

// The options a render client starts with. The service takes all of them at start;
// while it runs only the left-panel switch is applied again (with the next frame after
// a change).

#include <cstdint>
#include <optional>

#include "app_framework/ecs/world.hpp"
#include "tarven_render/command/tracked.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/workspace/viewer_layout.hpp"

namespace tarven_render::options {

struct AppOptions {
  /// The logger's level code: 0 trace, 1 debug, 2 info, 3 warn, 4 error.
  std::uint64_t log_level = 2;
  /// Frame-rate limit; none without.
  std::optional<std::uint32_t> fps;
  /// The window layout; the service's default layout without.
  std::optional<velkora_editor::workspace::ViewerLayout> layout;
  /// No window: the service runs on its own thread, without GUI, widgets or input events.
  bool headless = false;
  /// The "Scenes" and "Gizmos" views are shown.
  bool left_panel_vis = false;
  bool shell_switch = false;
  /// The service adds frame-time and GPU diagnostics.
  bool render_diagnostics = false;
  bool interactive = true;
  /// The service exports the batch outputs as GPU buffers; the client waits for them.
  bool batch_export = false;
  bool batch_outputs = false;
  /// Lidar point clouds are computed and shown.
  bool lidar_point_vis = false;

  /// On the service: reveals "Scenes" and "Gizmos" when `left_panel_vis` is set, hides
  /// them otherwise, through the editor's ViewerCommands; nothing without the editor.
  void apply_sync(app_framework::ecs::World& world) const;
};

}  // namespace tarven_render::options

TARVEN_TYPE_NAME(tarven_render::options::AppOptions, "tarven_render::options::AppOptions");
