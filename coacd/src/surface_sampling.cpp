/*
 * Two passes turn area into points: the first sums the areas, the second gives each triangle its
 * step of the rounded running share and fills it with centroids.
 */
#include "surface_sampling.hpp"

#include <cmath>

namespace coacd {

std::vector<Eigen::Vector3d> sample_surface(const Mesh& mesh, std::size_t count, bool skip_caps) {
  std::vector<double> area(mesh.triangles.size(), 0.0);
  double total = 0.0;
  for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
    if (skip_caps && !mesh.cap.empty() && mesh.cap[i] != 0) continue;
    area[i] = area_vector(mesh, mesh.triangles[i]).norm();
    total += area[i];
  }
  std::vector<Eigen::Vector3d> points;
  // Written as a negation so that a NaN total also returns no points, like an empty mesh or one
  // with only skipped triangles.
  if (!(total > 0.0)) return points;
  double covered = 0.0;
  double given = 0.0;
  for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
    // Running rounding: small triangles share their fractions, so the total stays `count`.
    covered += area[i];
    const double wanted = std::round(static_cast<double>(count) * covered / total) - given;
    if (!(wanted >= 1.0)) continue;
    given += wanted;
    // Rounding m up can exceed the share: three wanted points give m = 2 and so 4 centroids, while
    // `given` grows by 3 only.
    const int m = static_cast<int>(std::ceil(std::sqrt(wanted)));
    const Triangle& t = mesh.triangles[i];
    const Eigen::Vector3d& a = mesh.vertices[t[0]];
    const Eigen::Vector3d ab = (mesh.vertices[t[1]] - a) / m;
    const Eigen::Vector3d ac = (mesh.vertices[t[2]] - a) / m;
    for (int u = 0; u < m; ++u) {
      for (int v = 0; u + v < m; ++v) {
        // Upright sub-triangle (u, v) and, where it exists, the inverted one beside it.
        points.push_back(a + (u + 1.0 / 3.0) * ab + (v + 1.0 / 3.0) * ac);
        if (u + v + 1 < m) points.push_back(a + (u + 2.0 / 3.0) * ab + (v + 2.0 / 3.0) * ac);
      }
    }
  }
  return points;
}

}  // namespace coacd
