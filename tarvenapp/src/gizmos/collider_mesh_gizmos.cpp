#include "collider_mesh_gizmos.hpp"

#include <optional>
#include <variant>
#include <vector>

#include <fmt/core.h>

#include "phys_collision/shapes/convex_hull.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"

namespace tarvenapp::gizmos {

namespace {

using tarven_utils::at_checked;
using phys_collision::shapes::convex_hull::ConvexHull;
using velkora_scene_descriptor::mesh::MeshTransform;
using Points = std::vector<Eigen::Vector3f>;

/// The hull a run-time convex hull id names.
const ConvexHull& stored_hull(const tarvensim_collision::low::model::ComplexLowCollisionShapes& shapes,
                              std::uint64_t id) {
  if (id >= shapes.convex_hull_ids.size()) tarven_utils::fault(fmt::format("invalid runtime convex hull id: {}", id));
  const auto* hulls = shapes.shape_sets.find_set<ConvexHull>();
  const ConvexHull* hull = hulls == nullptr ? nullptr : hulls->get(shapes.convex_hull_ids[id]);
  if (hull == nullptr) tarven_utils::fault("failed to get collision mesh");
  return *hull;
}

void draw_hulls(app_framework::gizmos::GizmoBuffer& gizmos, const ColliderModules& modules,
                const visual::ColliderGizmosTag& tag, const MeshTransform& transform, const Eigen::Isometry3f& marker,
                app_framework::gizmos::LinearRgba color) {
  Eigen::Isometry3f place = marker;
  place.translate(transform.position.value_or(Eigen::Vector3f::Zero()));
  place.rotate(transform.rotation.value_or(Eigen::Quaternionf::Identity()));
  for (std::uint64_t i = tag.first_collider; i < tag.first_collider + tag.collider_count; ++i) {
    const auto& shape = at_checked(modules.scene.colliders, i).shape.value;
    const auto* hull_shape = std::get_if<tarvensim_core::model::collider::Shape::ConvexHull>(&shape);
    if (hull_shape == nullptr) continue;
    Points points;
    phys_collision::shapes::convex_hull::ConvexHullTriangleIter triangles(stored_hull(modules.shapes, hull_shape->id));
    while (const auto triangle = triangles.next())
      for (const Eigen::Vector3f& corner : *triangle) points.push_back(place * corner);
    gizmos.linestrip(points, color);
  }
}

/// mesh_scale ∘ s when both exist, whichever exists, or none.
std::optional<Eigen::Vector3f> effective_scale(const std::optional<Eigen::Vector3f>& mesh_scale,
                                               const std::optional<Eigen::Vector3f>& source_scale) {
  if (mesh_scale && source_scale) return mesh_scale->cwiseProduct(*source_scale);
  return mesh_scale ? mesh_scale : source_scale;
}

void draw_triangles(app_framework::gizmos::GizmoBuffer& gizmos, const tarvensim_hl::asset::MeshSourceRef& source,
                    const std::optional<Eigen::Vector3f>& mesh_scale, const Eigen::Isometry3f& marker,
                    app_framework::gizmos::LinearRgba color) {
  const MeshTransform& transform = source.info.transform;
  const std::optional<Eigen::Vector3f> scale = effective_scale(mesh_scale, transform.scale);
  // p ↦ marker · (r·(s∘p) + t): the source transform applied forward, each part when present.
  const auto place = [&](Eigen::Vector3f p) {
    if (scale) p = p.cwiseProduct(*scale);
    if (transform.rotation) p = *transform.rotation * p;
    if (transform.position) p += *transform.position;
    return marker * p;
  };
  for (const std::uint64_t id : source.info.submesh_ids) {
    const auto& mesh = at_checked(source.set.canonical.meshes, id);
    Points points;
    points.reserve(3 * mesh.triangles.size());
    for (const auto& triangle : mesh.triangles)
      for (int k = 0; k < 3; ++k) points.push_back(place(at_checked(mesh.vertices, triangle[k])));
    gizmos.linestrip(points, color);
  }
}

}  // namespace

void draw_mesh_collider(app_framework::gizmos::GizmoBuffer& gizmos, const ColliderModules& modules,
                        const visual::ColliderGizmosTag& tag, bool convex, const Eigen::Isometry3f& marker,
                        app_framework::gizmos::LinearRgba color) {
  if (!tag.geometry.mesh) tarven_utils::fault("mesh path is not specified");
  const auto source = modules.meshes.mesh_source(*tag.geometry.mesh);
  if (!source) return;
  if (convex) {
    draw_hulls(gizmos, modules, tag, source->info.transform, marker, color);
  } else {
    draw_triangles(gizmos, *source, tag.geometry.mesh_scale, marker, color);
  }
}

}  // namespace tarvenapp::gizmos
