/*
 * Turns MeshData into the flat double and int32 arrays that MeshRef::create takes. The vertices
 * are copied first, because the degeneracy test reads them from the flat array. With an index list
 * each index is checked; without one, every three consecutive vertices form a triangle. Both ways
 * end in keep_unless_degenerate, which drops triangles but leaves all vertices in place, so the
 * remaining indices stay valid.
 */
#include "tarvensim_coacd/mesh_input.hpp"

#include <array>
#include <limits>

#include <fmt/format.h>

#include "invalid_input.hpp"

namespace tarvensim_coacd {
namespace {

using input_errors::invalid_input;

// Held as an unsigned 64-bit value, so comparing it with unsigned indices involves no signed
// conversion.
constexpr std::uint64_t kMaxIndex = std::numeric_limits<std::int32_t>::max();

// Compares the squared length of the cross product, which is the square of twice the area: legs of
// 2 and 3 at a right angle give 6 * 6 = 36 for an area of 3.
bool degenerate(const std::vector<double>& vertices, const std::array<std::uint64_t, 3>& corners) {
  const auto at = [&](std::uint64_t index, int axis) { return vertices[3 * index + axis]; };
  double u[3];
  double v[3];
  for (int axis = 0; axis < 3; ++axis) {
    u[axis] = at(corners[1], axis) - at(corners[0], axis);
    v[axis] = at(corners[2], axis) - at(corners[0], axis);
  }
  const double x = u[1] * v[2] - u[2] * v[1];
  const double y = u[2] * v[0] - u[0] * v[2];
  const double z = u[0] * v[1] - u[1] * v[0];
  return x * x + y * y + z * z < kDegenerateAreaSquared;
}

void keep_unless_degenerate(MeshInput& input, const std::array<std::uint64_t, 3>& corners) {
  if (degenerate(input.vertices, corners)) return;
  // The narrowing keeps the value, because both callers have already refused indices above
  // kMaxIndex.
  for (const std::uint64_t corner : corners) input.triangles.push_back(static_cast<std::int32_t>(corner));
}

}  // namespace

std::expected<MeshInput, CoACDError> prepare_mesh_input(const MeshData& mesh) {
  MeshInput input;
  const std::size_t vertex_count = mesh.vertices.size();
  input.vertices.reserve(3 * vertex_count);
  for (const Eigen::Vector3f& v : mesh.vertices) {
    for (int axis = 0; axis < 3; ++axis) input.vertices.push_back(static_cast<double>(v[axis]));
  }
  if (mesh.triangles) {
    // Records the number of triangles given, not kept; the reservation below is therefore an upper
    // bound.
    input.input_triangle_count = mesh.triangles->size();
    input.triangles.reserve(3 * mesh.triangles->size());
    for (const auto& triangle : *mesh.triangles) {
      std::array<std::uint64_t, 3> corners{};
      for (int corner = 0; corner < 3; ++corner) {
        const std::uint32_t index = triangle[corner];
        // Comes before the bounds test, so an index of 3000000000 is reported as too large for i32
        // whatever the vertex count.
        if (index > kMaxIndex) return invalid_input(fmt::format("triangle index {} does not fit into i32", index));
        if (index >= vertex_count) {
          return invalid_input(fmt::format("triangle index {} is out of bounds for {} vertices", index, vertex_count));
        }
        corners[corner] = index;
      }
      keep_unless_degenerate(input, corners);
    }
  } else {
    // Zero vertices pass this test and are caught by the empty check at the end.
    if (vertex_count % 3 != 0) {
      return invalid_input(fmt::format("non-indexed mesh vertex count ({}) is not a multiple of 3", vertex_count));
    }
    input.input_triangle_count = vertex_count / 3;
    for (std::uint64_t first = 0; first < vertex_count; first += 3) {
      // The last corner is the largest, so testing it covers all three: the triangle that starts
      // at 6 uses 6, 7 and 8.
      if (first + 2 > kMaxIndex) {
        return invalid_input(fmt::format("generated triangle index {} does not fit into i32", first + 2));
      }
      keep_unless_degenerate(input, {first, first + 1, first + 2});
    }
  }
  if (input.triangles.empty()) return invalid_input("mesh has no valid triangles after filtering degenerate triangles");
  return input;
}

}  // namespace tarvensim_coacd
