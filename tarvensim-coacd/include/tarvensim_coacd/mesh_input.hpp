#pragma once

// The mesh of a decomposition in the native layout: vertices widened to doubles and
// every non-degenerate triangle as signed 32-bit indices.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <vector>

#include "tarvensim_coacd/error.hpp"
#include "velkora_scene_descriptor/mesh.hpp"

namespace tarvensim_coacd {

using velkora_scene_descriptor::mesh::MeshData;

/// A triangle whose doubled area vector (b − a) × (c − a) has a squared length below
/// this is dropped.
inline constexpr double kDegenerateAreaSquared = 1e-24;

struct MeshInput {
  /// Three per vertex.
  std::vector<double> vertices;
  /// Three per kept triangle.
  std::vector<std::int32_t> triangles;
  /// Triangles of the source before dropping degenerate ones (vertex count / 3 without
  /// a triangle list).
  std::size_t input_triangle_count = 0;
};

/// Reads the vertices and the triangle list of `mesh` (consecutive vertex triples when
/// it has none). Fails with InvalidInput on an index that does not fit a signed 32-bit
/// integer or is out of bounds, a vertex count that is no multiple of 3 without
/// triangle list, and a mesh left without triangles.
std::expected<MeshInput, CoACDError> prepare_mesh_input(const MeshData& mesh);

}  // namespace tarvensim_coacd
