#include "gizmo_drawing.hpp"
#include "tarvenapp/gizmos/marker_isometry.hpp"
#include "tarvenapp/gizmos/marker_gizmos.hpp"

namespace tarvenapp::gizmos {

void site_gizmos(app_framework::app::ResMut<DefaultGizmos> gizmos, app_framework::app::Res<GizmosSettings> settings,
                 SiteMarkers markers) {
  if (!settings->draw_site) return;
  using velkora_scene_descriptor::multibody::site::SiteShape;
  DefaultGizmos& buffer = gizmos.get_mut();
  markers.for_each([&](const app_framework::transform::GlobalTransform& global, const visual::SiteGizmosTag& marker) {
    const auto& site = marker.site;
    const Eigen::Isometry3f pose = marker_isometry(global);
    const LinearRgba color = linear(site.rgba.rgba);
    const auto& size = site.size;
    switch (site.shape) {
      case SiteShape::Sphere: buffer.sphere(pose, size[0], color, 32); break;
      case SiteShape::Capsule: buffer.capsule(size[0], size[1], pose, color, 5); break;
      case SiteShape::Cylinder: buffer.cylinder(size[0], size[1], pose, color, 5); break;
      default: buffer.cuboid(Eigen::Vector3f(size[0], size[1], size[2]), pose, color); break;
    }
  });
}

}  // namespace tarvenapp::gizmos
