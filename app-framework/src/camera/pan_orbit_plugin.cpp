/*
 * Registers the three controller systems as a chain, so input acts on the camera picked this frame
 * and update on the targets just set, all before TransformPropagate passes the new transforms on.
 */
#include "app_framework/app/app.hpp"
#include "pan_orbit_systems.hpp"

namespace app_framework::camera {

void PanOrbitCameraPlugin::build(app::App& app) {
  app.init_resource<ActiveCameraData>();
  app.configure_set(app::PostUpdate, app::set(PanOrbitCameraSystemSet).before("TransformPropagate"));
  app.add_systems(app::PostUpdate,
                  app::chain(app::system("active_viewport_data", active_viewport_data).in_set(PanOrbitCameraSystemSet),
                             app::system("pan_orbit_input", pan_orbit_input).in_set(PanOrbitCameraSystemSet),
                             app::system("pan_orbit_update", pan_orbit_update).in_set(PanOrbitCameraSystemSet)));
}

}  // namespace app_framework::camera
