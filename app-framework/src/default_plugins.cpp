/*
 * Assembles the default plugin group as one ordered chain and returns it by value. The chain runs
 * from task pools, timing and transforms through input and windowing to assets, rendering, gizmos
 * and UI. Builds with TARVEN_RENDER_GPU insert the window shell right after the window plugin; the
 * rest of the list is the same in both builds.
 */
#include "app_framework/default_plugins.hpp"

#include "app_framework/app/frame_count.hpp"
#include "app_framework/app/frame_time_diagnostics.hpp"
#include "app_framework/app/task_pools.hpp"
#include "app_framework/app/terminal_ctrl_c.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/gizmos/gizmo_plugin.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/render/core_3d_plugin.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/input/input_plugin.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework/ui/ui_plugin.hpp"
#include "app_framework/window/window_plugin.hpp"
#ifdef TARVEN_RENDER_GPU
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#endif

namespace app_framework {

app::PluginGroupBuilder DefaultPlugins::build() const {
  app::PluginGroupBuilder group;
  group.add(app::TaskPoolPlugin{})
      .add(app::TimePlugin{})
      .add(app::FrameCountPlugin{})
      .add(app::FrameTimeDiagnosticsPlugin{})
      .add(transform::TransformPlugin{})
      .add(input::InputPlugin{})
      .add(window::WindowPlugin{});
#ifdef TARVEN_RENDER_GPU
  group.add(window::glfw::WindowShellPlugin{});
#endif
  // RenderPlugin stays ahead of GizmoPlugin: the gizmo build looks up the render sub-app and
  // leaves out extraction when it finds none.
  group.add(app::TerminalCtrlCHandlerPlugin{})
      .add(asset::AssetPlugin{})
      .add(render::RenderPlugin{})
      .add(image::ImagePlugin{})
      .add(render::CorePipelinePlugin{})
      .add(render::AntiAliasingPlugin{})
      .add(pbr::PbrPlugin{})
      .add(gizmos::GizmoPlugin{})
      .add(ui::UiPlugin{});
  return group;
}

}  // namespace app_framework
