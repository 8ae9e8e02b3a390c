#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvensim_coacd {

/// One convex part of a decomposition, owned: points and outward triangles.
struct ConvexMeshPart {
  std::vector<std::array<double, 3>> vertices;
  std::vector<std::array<std::uint32_t, 3>> triangles;

  bool operator==(const ConvexMeshPart&) const = default;
};

struct PartSize {
  std::size_t vertex_count = 0;
  std::size_t triangle_count = 0;

  bool operator==(const PartSize&) const = default;
};

/// The parts of one decomposed mesh, in the library's order.
struct DecomposeResult {
  std::vector<ConvexMeshPart> parts;
  /// Per part its vertex and triangle count, same order as `parts`.
  std::vector<PartSize> part_sizes;
  /// Duration of the native call alone.
  std::chrono::nanoseconds elapsed{0};
  std::size_t input_vertex_count = 0;
  /// Triangles handed in before degenerate ones were dropped (vertex count / 3 for a
  /// mesh without triangle list).
  std::size_t input_triangle_count = 0;
  std::size_t part_count = 0;
};

}  // namespace tarvensim_coacd
