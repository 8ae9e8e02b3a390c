/*
 * Expands an indexed canonical mesh into explicit corner positions, three per triangle.
 */
#include "tarvensim_mesh_cooking/toolkit/canonical_mesh.hpp"

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_mesh_cooking::toolkit::canonicalize {

// Keeps triangle order and corner order, so entry t belongs to triangle t. A vertex shared by
// several triangles is copied into each.
std::vector<std::array<Eigen::Vector3f, 3>> triangle_corners(const CanonicalMesh& mesh) {
  std::vector<std::array<Eigen::Vector3f, 3>> corners;
  corners.reserve(mesh.triangles.size());
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    std::array<Eigen::Vector3f, 3> triangle;
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t v = mesh.triangles[t][c];
      // An index equal to the vertex count is already out of range.
      if (v >= mesh.vertices.size()) {
        tarven_utils::fault(fmt::format("canonical mesh {} triangle {} references vertex {}, but vertex count is {}",
                                        mesh.name, t, v, mesh.vertices.size()));
      }
      triangle[c] = mesh.vertices[v];
    }
    corners.push_back(triangle);
  }
  return corners;
}

}  // namespace tarvensim_mesh_cooking::toolkit::canonicalize
