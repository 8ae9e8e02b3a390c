#pragma once

// Render-mesh simplification: about 15 % of the triangles, reordered for the vertex
// cache and for overdraw, vertices compacted. Collision cooking never simplifies.

#include <cstddef>
#include <expected>
#include <string>

#include "velkora_scene_descriptor/mesh.hpp"

namespace tarvensim_mesh_cooking::toolkit::meshopt {

using velkora_scene_descriptor::mesh::MeshData;

/// Fraction of the index count aimed at.
inline constexpr float kTargetRatio = 0.15f;
/// meshoptimizer's relative error bound; the reduction stops before exceeding it.
inline constexpr float kTargetError = 0.001f;
inline constexpr float kOverdrawThreshold = 1.0f;

/// The target index count for `index_count` indices: index_count × 0.15 (single
/// precision) truncated, rounded down to whole triangles, at most `index_count`.
std::size_t target_index_count(std::size_t index_count);

/// A new mesh named "simplified:{name}" with the kept triangles and only the vertices
/// they use; texture coordinates, normals and tangents kept exactly when the input has
/// them. Fails, reading nothing further, for a mesh without triangles ("canonical mesh
/// simplification requires explicit triangles") and for a triangle corner outside the
/// vertex records ("triangle {} references vertex {}, but vertex count is {}").
std::expected<MeshData, std::string> simplify(const MeshData& mesh);

}  // namespace tarvensim_mesh_cooking::toolkit::meshopt
