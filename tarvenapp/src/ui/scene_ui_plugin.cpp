/*
 * Creates the KeyframeConfig resource when the app is built; draw_keyframe_row faults if it is
 * absent.
 */
#include "tarvenapp/ui/scene_ui_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "tarvenapp/ui/scenes/keyframes.hpp"

namespace tarvenapp::ui {

void SceneUiPlugin::build(app_framework::app::App& app) { app.world().init_resource<scenes::KeyframeConfig>(); }

}  // namespace tarvenapp::ui
