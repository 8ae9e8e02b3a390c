/*
 * Adds depth rendering to the app by passing on to render_toolkit's DepthPlugin with its default
 * settings.
 */
#include "tarvenapp/multibody_depth_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "render_toolkit/depth_utils/depth_render_settings.hpp"

namespace tarvenapp {

void MultibodyDepthPlugin::build(app_framework::app::App& app) { app.add_plugins(render_toolkit::depth_utils::DepthPlugin{}); }

}  // namespace tarvenapp
