#pragma once

// The application's own plug-in group, added by `TarvenApp::run` right after the
// engine's standard group and built from its settings. Members, in order, one a line
// (a setting in parentheses, a condition in brackets):
//   MultibodySimulatePlugin
//   MultibodyScenePlugin (`disable_native_drop`)
//   VsdLoaderPlugin
//   SceneSwitchProgressPlugin
//   HudViewPlugin (`hud`)
//   MultibodyGizmosPlugin
//   FullscreenPlugin
//   RenderUtilsPlugin (`buffer_export`, `batch_render`)
//   MultibodyCameraPlugin
//   VsdPlayerPlugins (`headless`: no camera driver)
//   MultibodyCameraViewportPlugin [not `headless`]
//   GaussianSplatRenderPlugin
//   PointCloudRenderPlugin
//   LidarPointCloudPlugin
//   MultibodyDepthPlugin
//   the members of MultibodyGuiPlugins [`gui`]
//   PhysDragPlugin [`phys_drag`]
//   PanicAnalyzerPlugin [`panic_analyzer`]
//   DefaultSelectionHighlightPlugin and SceneSelectionPlugin [`selection`]
//   PerfVisPlugin [`perfvis`]

#include <optional>

#include "app_framework/app/plugin_group.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvenapp/ui/multibody_gui_plugins.hpp"

namespace tarvenapp {

class MultibodyPlugins final : public app_framework::app::PluginGroup {
public:
  app_framework::app::PluginGroupBuilder build() const override;

  /// Files dropped onto the window are not handled.
  bool disable_native_drop = false;
  /// No window: no camera driver.
  bool headless = false;
  /// The heads-up text and frame-rate counter.
  bool hud = false;
  /// Mouse drag of world 0's bodies.
  bool phys_drag = false;
  /// The "Panic Analysis" window after a simulation panic.
  bool panic_analyzer = false;
  /// Picking with selection highlight.
  bool selection = false;
  /// The "Performance Analysis" window of expensive constraint islands (left Ctrl+P).
  bool perfvis = false;
  /// The exported GPU buffers with the render-to-main-world sync.
  bool buffer_export = false;
  /// The batch renderer instead of the override pass alone.
  bool batch_render = false;
  /// The editor with the viewer's panels; an app without a user interface has none.
  std::optional<ui::MultibodyGuiPlugins> gui;
};

}  // namespace tarvenapp

TARVEN_TYPE_NAME(tarvenapp::MultibodyPlugins, "tarvenapp::MultibodyPlugins");
