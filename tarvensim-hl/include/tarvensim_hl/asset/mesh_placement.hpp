#pragma once

// Where a mesh asset's vertices lie in the space of a geometry that uses it. The
// asset's transform gives the vertices relative to a position p and a rotation q; the
// scale s is the asset's scale times the geometry's mesh scale, per axis:
//
//     x = s ⊙ q⁻¹(v − p)
//
// `mesh_to_geom` is that map. The drawn mesh, the collider gizmos, the colliders, the
// mass properties, the fitted primitives and the bounds all place a mesh through it (or
// through `scaled_mesh_placement`, the same map written as a rigid placement of the
// scaled mesh), so that they sit where each other are.

#include <optional>
#include <string_view>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "velkora_scene_descriptor/mesh.hpp"

namespace tarvensim_hl::asset {

using velkora_scene_descriptor::mesh::MeshData;
using velkora_scene_descriptor::mesh::MeshTransform;

/// The asset's scale times the geometry's mesh scale per axis; either alone when the
/// other is absent, none when both are.
std::optional<Eigen::Vector3f> combined_mesh_scale(const std::optional<Eigen::Vector3f>& asset_scale,
                                                   const std::optional<Eigen::Vector3f>& mesh_scale);

/// x = s ⊙ q⁻¹(v − p) for one vertex, with `scale` as s (absent: 1) and q normalised.
Eigen::Vector3f mesh_to_geom(const MeshTransform& transform, const std::optional<Eigen::Vector3f>& scale,
                             const Eigen::Vector3f& v);

/// A rigid placement in geometry space of the scaled mesh s ⊙ v, the form mesh cooking
/// builds collision shapes from.
struct ScaledMeshPlacement {
  Eigen::Quaternionf rotation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f translation = Eigen::Vector3f::Zero();
};

/// The placement (R, t) with R(s ⊙ v) + t = s ⊙ q⁻¹(v − p) for every vertex v:
///     R = S·Q⁻¹·S⁻¹   (S = diag(s), Q the rotation of q),   t = s ⊙ q⁻¹(0 − p).
/// R is a rotation when q's turn maps axes scaled alike onto each other (no rotation, a
/// uniform scale, quarter turns between equally scaled axes, a turn about an axis
/// across which the scale is uniform); otherwise no rigid placement exists and the
/// result is absent.
std::optional<ScaledMeshPlacement> scaled_mesh_placement(const MeshTransform& transform,
                                                         const std::optional<Eigen::Vector3f>& scale);

/// The placement of a compiled model's mesh geometry, which always exists: the compiler
/// moves and turns in advance the mesh of every source whose transform would shear the
/// scale of a geometry using it (`moved_and_turned`). Faults with "the rotation of mesh
/// {} turns its scale [{}, {}, {}] into a shear" otherwise.
ScaledMeshPlacement compiled_mesh_placement(const MeshTransform& transform, const std::optional<Eigen::Vector3f>& scale,
                                            std::string_view mesh_name);

/// A copy of `mesh` placed by the position and rotation of `transform` (its scale is not
/// read): vertices v ↦ q⁻¹(v − p), normals n ↦ q⁻¹n. Triangles, texture coordinates,
/// tangents and the name are copied unchanged.
MeshData moved_and_turned(const MeshData& mesh, const MeshTransform& transform);

}  // namespace tarvensim_hl::asset
