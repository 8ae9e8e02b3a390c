#include "tarvenapp/gizmos/multibody_gizmos_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/system_config.hpp"
#include "tarvenapp/gizmos/body_gizmos.hpp"
#include "tarvenapp/gizmos/camera_frustum.hpp"
#include "tarvenapp/gizmos/collider_gizmos.hpp"
#include "tarvenapp/gizmos/marker_gizmos.hpp"

namespace tarvenapp::gizmos {

namespace af = app_framework;

void MultibodyGizmosPlugin::build(af::app::App& app) {
  app.init_resource<GizmosSettings>();
  app.init_resource<DrawGizmosCache>();
  app.add_systems(af::app::Update, af::app::system("tarvenapp::gizmos::on_body_gizmos", &on_body_gizmos));
  app.add_systems(af::app::Update,
                  af::app::group(af::app::system("tarvenapp::gizmos::joint_gizmos", &joint_gizmos),
                                 af::app::system("tarvenapp::gizmos::collider_gizmos", &collider_gizmos),
                                 af::app::system("tarvenapp::gizmos::site_gizmos", &site_gizmos),
                                 af::app::system("tarvenapp::gizmos::camera_frustum::camera_frustum_gizmos",
                                                 &camera_frustum::camera_frustum_gizmos)));
}

}  // namespace tarvenapp::gizmos
