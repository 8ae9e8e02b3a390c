/*
 * Draws a mesh collider as line strips, either from the run-time convex hulls or from the
 * triangles of the source mesh. The two paths start from different points: hull corners already
 * contain the scale and need only a rotation and a translation, while canonical vertices go
 * through the whole mesh-to-geometry mapping. Both take their scale from `mesh_scale_of` and end
 * in the marker's frame, so the two views must be changed together to stay aligned.
 */
#include "collider_mesh_gizmos.hpp"

#include <optional>
#include <variant>
#include <vector>

#include <fmt/core.h>

#include "phys_collision/shapes/convex_hull.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_hl/asset/mesh_placement.hpp"

namespace tarvenapp::gizmos {

namespace {

using tarven_utils::at_checked;
using phys_collision::shapes::convex_hull::ConvexHull;
using velkora_scene_descriptor::mesh::MeshTransform;
using Points = std::vector<Eigen::Vector3f>;

/// The hull a run-time convex hull id names.
const ConvexHull& stored_hull(const tarvensim_collision::low::model::ComplexLowCollisionShapes& shapes,
                              std::uint64_t id) {
  // The lookup has two steps: `id` indexes `convex_hull_ids`, and the entry found there is the key
  // into the set of hulls. A failure in either step is a fault, not a skipped hull.
  if (id >= shapes.convex_hull_ids.size()) tarven_utils::fault(fmt::format("invalid runtime convex hull id: {}", id));
  const auto* hulls = shapes.shape_sets.find_set<ConvexHull>();
  const ConvexHull* hull = hulls == nullptr ? nullptr : hulls->get(shapes.convex_hull_ids[id]);
  if (hull == nullptr) tarven_utils::fault("failed to get collision mesh");
  return *hull;
}

/// The mesh's scale: the source's times the geometry's.
std::optional<Eigen::Vector3f> mesh_scale_of(const visual::ColliderGizmosTag& tag, const MeshTransform& transform) {
  return tarvensim_hl::asset::combined_mesh_scale(transform.scale, tag.geometry.mesh_scale);
}

/// The run-time hulls hold the scaled mesh s ⊙ v, as the colliders do; each corner c is
/// drawn at marker · (R·c + t), the mesh's placement in its geometry.
void draw_hulls(app_framework::gizmos::GizmoBuffer& gizmos, const ColliderModules& modules,
                const visual::ColliderGizmosTag& tag, const MeshTransform& transform, const Eigen::Isometry3f& marker,
                app_framework::gizmos::LinearRgba color) {
  const auto placement =
      tarvensim_hl::asset::compiled_mesh_placement(transform, mesh_scale_of(tag, transform), *tag.geometry.mesh);
  // Both calls multiply on the right, giving marker · T · R, so a corner is rotated before it is
  // moved. With t = (2, 0, 0) and a quarter turn about Z, the corner (1, 0, 0) lands at (2, 1, 0)
  // in the marker's frame; with the calls swapped it would land at (0, 3, 0).
  Eigen::Isometry3f place = marker;
  place.translate(placement.translation);
  place.rotate(placement.rotation);
  // The range is half open: first 4 and count 3 visit colliders 4, 5 and 6, and a count of 0 draws
  // nothing.
  for (std::uint64_t i = tag.first_collider; i < tag.first_collider + tag.collider_count; ++i) {
    const auto& shape = at_checked(modules.scene.colliders, i).shape.value;
    const auto* hull_shape = std::get_if<tarvensim_core::model::collider::Shape::ConvexHull>(&shape);
    // Colliders of another shape in the range are passed over.
    if (hull_shape == nullptr) continue;
    Points points;
    phys_collision::shapes::convex_hull::ConvexHullTriangleIter triangles(stored_hull(modules.shapes, hull_shape->id));
    while (const auto triangle = triangles.next())
      for (const Eigen::Vector3f& corner : *triangle) points.push_back(place * corner);
    // The corners of all triangles form one strip, so a segment also joins the last corner of a
    // triangle to the first of the next: two triangles give six points and five segments.
    gizmos.linestrip(points, color);
  }
}

/// Each canonical vertex v drawn at marker · s ⊙ q⁻¹(v − t), as the mesh is drawn.
void draw_triangles(app_framework::gizmos::GizmoBuffer& gizmos, const tarvensim_hl::asset::MeshSourceRef& source,
                    const visual::ColliderGizmosTag& tag, const Eigen::Isometry3f& marker,
                    app_framework::gizmos::LinearRgba color) {
  const MeshTransform& transform = source.info.transform;
  const std::optional<Eigen::Vector3f> scale = mesh_scale_of(tag, transform);
  for (const std::uint64_t id : source.info.submesh_ids) {
    // Submesh ids and the triangles' vertex indices both come from asset data, so each lookup is
    // bounds-checked.
    const auto& mesh = at_checked(source.set.canonical.meshes, id);
    Points points;
    points.reserve(3 * mesh.triangles.size());
    for (const auto& triangle : mesh.triangles)
      for (int k = 0; k < 3; ++k) {
        const Eigen::Vector3f& v = at_checked(mesh.vertices, triangle[k]);
        // The vertices are stored unscaled, so scale, rotation and offset are all applied here,
        // before the marker.
        points.push_back(marker * tarvensim_hl::asset::mesh_to_geom(transform, scale, v));
      }
    gizmos.linestrip(points, color);
  }
}

}  // namespace

void draw_mesh_collider(app_framework::gizmos::GizmoBuffer& gizmos, const ColliderModules& modules,
                        const visual::ColliderGizmosTag& tag, bool convex, const Eigen::Isometry3f& marker,
                        app_framework::gizmos::LinearRgba color) {
  // Must come before both drawing paths: the lookup below and `draw_hulls` dereference the
  // optional mesh without checking it again.
  if (!tag.geometry.mesh) tarven_utils::fault("mesh path is not specified");
  const auto source = modules.meshes.mesh_source(*tag.geometry.mesh);
  // Ends the convex case as well: the hulls are held elsewhere, but their placement needs the
  // source's transform.
  if (!source) return;
  if (convex) {
    draw_hulls(gizmos, modules, tag, source->info.transform, marker, color);
  } else {
    draw_triangles(gizmos, *source, tag, marker, color);
  }
}

}  // namespace tarvenapp::gizmos
