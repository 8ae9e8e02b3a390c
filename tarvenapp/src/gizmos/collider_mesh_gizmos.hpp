#pragma once

// Mesh geometries of the collider gizmos: their run-time convex hulls, or the triangles
// of their source's canonical meshes, one line strip per hull or mesh.

#include <Eigen/Geometry>

#include "app_framework/gizmos/gizmo_buffer.hpp"
#include "tarvenapp/visual/gizmo_tags.hpp"
#include "tarvensim_collision/low/model/complex_low_collision_shapes.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/asset/mesh_model_set.hpp"

namespace tarvenapp::gizmos {

/// The model modules the collider drawing reads.
struct ColliderModules {
  const tarvensim_hl::asset::MeshModelSet& meshes;
  const tarvensim_collision::low::model::ComplexLowCollisionShapes& shapes;
  const tarvensim_core::model::scene::LowPhyScene& scene;
};

/// The mesh geometry of `tag` at `marker`, placed as the mesh is drawn and its colliders
/// are (a vertex v at s ⊙ q⁻¹(v − t), the source's position t and rotation q, s the
/// geometry's mesh scale times the source's scale): with `convex`, the hull of every
/// convex-hull collider of its range; otherwise every canonical mesh of its source.
/// Nothing when the source is not loaded.
void draw_mesh_collider(app_framework::gizmos::GizmoBuffer& gizmos, const ColliderModules& modules,
                        const visual::ColliderGizmosTag& tag, bool convex, const Eigen::Isometry3f& marker,
                        app_framework::gizmos::LinearRgba color);

}  // namespace tarvenapp::gizmos
