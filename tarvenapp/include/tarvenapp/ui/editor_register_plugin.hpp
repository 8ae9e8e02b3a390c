#pragma once

// Registers the viewer's panels, toolbar items and camera-binding systems with the
// editor, in this order: the views "tarven::scenes", "tarven::joint", "tarven::actuator",
// "tarven::sensors", "tarven::dof", "tarven::gizmos", "tarven::simulation_flags",
// "tarven::statistics", "tarven::metrics" and "tarven::contacts"; the viewport toolbar
// items "camera.select", "display.mode", "image.scale" and "window.scale"; the editor
// toolbar item "scene_controls"; the observer `camera::on_scene_spawned` and the Update system
// `camera::resolve_changed_viewport_camera_bindings`; the view "tarven::files". The scene
// hierarchy and selection views come with their own plug-ins.

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::ui {

class EditorRegisterPlugin final : public app_framework::app::Plugin {
 public:
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp::ui

TARVEN_TYPE_NAME(tarvenapp::ui::EditorRegisterPlugin, "tarvenapp::ui::EditorRegisterPlugin");
