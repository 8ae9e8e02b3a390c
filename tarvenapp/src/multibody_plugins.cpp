/*
 * Assembles the application's plugin group from the fields of MultibodyPlugins. Simulation, scene,
 * loading, camera and rendering plugins are always added; the viewport, gui, dragging, panic
 * analysis, selection and performance plugins depend on the fields. build is const and creates a
 * new group on each call, so the same settings can be used again.
 */
#include "tarvenapp/multibody_plugins.hpp"

#include "point_render/plugin.hpp"
#include "render_toolkit/render_utils/plugin.hpp"
#include "render_toolkit/render_utils/vsd_player_plugins.hpp"
#include "render_toolkit/scene_selection/scene_selection_plugin.hpp"
#include "render_toolkit/selection_highlight/selection_highlight_plugin.hpp"
#include "tarvenapp/analyzer/panic_analyzer_plugin.hpp"
#include "tarvenapp/fullscreen/fullscreen_plugin.hpp"
#include "tarvenapp/gizmos/multibody_gizmos_plugin.hpp"
#include "tarvenapp/gsrender/gaussian_splat_render_plugin.hpp"
#include "tarvenapp/hud/hud_view_plugin.hpp"
#include "tarvenapp/io/vsd/vsd_loader_plugin.hpp"
#include "tarvenapp/lidar_point_cloud/lidar_point_cloud_plugin.hpp"
#include "tarvenapp/multibody_depth_plugin.hpp"
#include "tarvenapp/perfvis/perfvis_plugin.hpp"
#include "tarvenapp/physdrag/phys_drag.hpp"
#include "tarvenapp/scene/multibody_scene_plugin.hpp"
#include "tarvenapp/scene_progress/scene_switch_progress.hpp"
#include "tarvenapp/update/multibody_simulate_plugin.hpp"
#include "tarvenapp/visual/camera/multibody_camera_plugin.hpp"
#include "tarvenapp/visual/camera/multibody_camera_viewport_plugin.hpp"

namespace tarvenapp {

// One member a line, in the group's order; a member that arrives later takes its
// place between these lines.
app_framework::app::PluginGroupBuilder MultibodyPlugins::build() const {
  app_framework::app::PluginGroupBuilder group;
  group.add(update::MultibodySimulatePlugin{});
  group.add(scene::MultibodyScenePlugin(disable_native_drop));
  group.add(io::vsd::VsdLoaderPlugin{});
  group.add(scene_progress::SceneSwitchProgressPlugin{});
  group.add(hud::HudViewPlugin(hud));
  group.add(gizmos::MultibodyGizmosPlugin{});
  group.add(fullscreen::FullscreenPlugin{});
  group.add(render_toolkit::render_utils::RenderUtilsPlugin(buffer_export, batch_render));
  group.add(visual::camera::MultibodyCameraPlugin{});
  // The headless flag is passed into this group, and it also decides on the next line whether the
  // camera viewport plugin is added.
  group.add_group(render_toolkit::VsdPlayerPlugins(headless));
  if (!headless) group.add(visual::camera::MultibodyCameraViewportPlugin{});
  group.add(gsrender::GaussianSplatRenderPlugin{});
  // The lidar plugin added next spawns point_render::PointCloud components, so the two belong
  // together in the group.
  group.add_group(point_render::PointCloudRenderPlugin{});
  group.add(lidar_point_cloud::LidarPointCloudPlugin{});
  group.add(MultibodyDepthPlugin{});
  // gui holds a whole group or nothing; when it is empty the application gets no gui plugins from
  // here.
  if (gui) group.add_group(*gui);
  if (phys_drag) group.add(physdrag::PhysDragPlugin{});
  if (panic_analyzer) group.add(analyzer::PanicAnalyzerPlugin{});
  // Highlighting and scene selection are switched as a pair, so neither is added without the
  // other.
  if (selection) {
    group.add(render_toolkit::selection_highlight::DefaultSelectionHighlightPlugin{});
    group.add(render_toolkit::scene_selection::SceneSelectionPlugin{});
  }
  if (perfvis) group.add(perfvis::PerfVisPlugin{});
  return group;
}

}  // namespace tarvenapp
