#include "tarvenapp/gizmos/collider_gizmos.hpp"

#include <optional>

#include "app_framework/transform/rotation_between.hpp"
#include "collider_mesh_gizmos.hpp"
#include "tarvenapp/gizmos/marker_isometry.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvenapp::gizmos {

namespace {

namespace af = app_framework;
using af::gizmos::GizmoBuffer;
using af::gizmos::LinearRgba;
using velkora_scene_descriptor::multibody::geom::ShapeType;
using visual::ColliderOwnerKind;

/// The marker's colour when its switch is on: colliders of the world link and of mocap
/// bodies are static, the others dynamic.
std::optional<LinearRgba> marker_color(const GizmosSettings& settings, ColliderOwnerKind owner) {
  const bool is_static = owner != ColliderOwnerKind::Link;
  if (!(is_static ? settings.draw_static_collider : settings.draw_collider)) return std::nullopt;
  const Rgb& rgb = is_static ? settings.static_collider_color : settings.collider_color;
  return LinearRgba::from_srgba({rgb[0], rgb[1], rgb[2], 1.0f});
}

/// Every plane shows a unit normal along the marker's +Y (the descriptor's +Z, through
/// the marker's quarter turn) and a 3 × 3 grid of unit cells in the marker's XZ plane,
/// whatever its size.
void draw_plane(GizmoBuffer& gizmos, const Eigen::Isometry3f& marker, LinearRgba color) {
  const Eigen::Vector3f origin = marker.translation();
  gizmos.arrow(origin, origin + marker.linear() * Eigen::Vector3f::UnitY(), color, 0.1f);
  Eigen::Isometry3f grid = marker;
  grid.rotate(af::transform::rotation_between(Eigen::Vector3f::UnitZ(), Eigen::Vector3f::UnitY()));
  gizmos.grid(grid, {3, 3}, {1.0f, 1.0f}, color);
}

/// Three ellipses through the semi-axes (a, b, c): in the XY plane (a, b), turned +90°
/// about X into the XZ plane (a, c), turned −90° about Y into the ZY plane (c, b).
void draw_ellipsoid(GizmoBuffer& gizmos, const Eigen::Isometry3f& marker, const std::array<float, 3>& size,
                    LinearRgba color) {
  constexpr float h = 0.70710677f;
  const Eigen::Quaternionf about_x(h, h, 0.0f, 0.0f), about_minus_y(h, 0.0f, -h, 0.0f);  // (w, x, y, z)
  gizmos.ellipse(marker, {size[0], size[1]}, color);
  gizmos.ellipse(marker * about_x, {size[0], size[2]}, color);
  gizmos.ellipse(marker * about_minus_y, {size[2], size[1]}, color);
}

void draw_collider(GizmoBuffer& gizmos, const ColliderModules& modules, const visual::ColliderGizmosTag& tag,
                   bool convex, const Eigen::Isometry3f& marker, LinearRgba color) {
  const auto& size = tag.geometry.size;
  switch (tag.geometry.shape) {
    case ShapeType::Plane:
    case ShapeType::InfinitePlane:
      draw_plane(gizmos, marker, color);
      break;
    case ShapeType::Sphere:
      gizmos.sphere(marker, size[0], color, 32);
      break;
    case ShapeType::Capsule:
      gizmos.capsule(size[0], size[1], marker, color, 5);
      break;
    case ShapeType::Cylinder:
      gizmos.cylinder(size[0], size[1], marker, color, 5);
      break;
    case ShapeType::Box:
      gizmos.cuboid({size[0], size[1], size[2]}, marker, color);
      break;
    case ShapeType::Ellipsoid:
      draw_ellipsoid(gizmos, marker, size, color);
      break;
    case ShapeType::Mesh:
      draw_mesh_collider(gizmos, modules, tag, convex, marker, color);
      break;
    case ShapeType::HField:
    case ShapeType::Sdf:
      break;
  }
}

}  // namespace

void collider_gizmos(af::app::ResMut<DefaultGizmos> gizmos, af::app::Res<GizmosSettings> settings,
                     ColliderMarkers markers, af::app::Res<tarvensim::TarvenSim> simulator) {
  if (!settings->draw_collider && !settings->draw_static_collider) return;
  if (!simulator->model) return;
  const auto& store = simulator->model->store();
  const ColliderModules modules{
      tarvensim_core::query::query<const tarvensim_hl::asset::MeshModelSet&>(store),
      tarvensim_core::query::query<const tarvensim_collision::low::model::ComplexLowCollisionShapes&>(store),
      store.get<tarvensim_core::model::scene::LowPhyScene>()};
  markers.for_each([&](const af::transform::GlobalTransform& global, const visual::ColliderGizmosTag& tag) {
    if (const auto color = marker_color(*settings, tag.owner_kind))
      draw_collider(*gizmos, modules, tag, settings->draw_convex_collider, marker_isometry(global), *color);
  });
}

}  // namespace tarvenapp::gizmos
