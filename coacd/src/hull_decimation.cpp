/*
 * Thins out a hull by greedily picking far-apart corners and rebuilding the hull from them.
 */
#include "hull_decimation.hpp"

#include <algorithm>
#include <limits>

namespace coacd {

Hull decimate_hull(const Hull& hull, int max_vertices) {
  const std::vector<Eigen::Vector3d>& corners = hull.mesh.vertices;
  if (corners.size() <= static_cast<std::size_t>(max_vertices)) return hull;
  Eigen::Vector3d mean = Eigen::Vector3d::Zero();
  for (const Eigen::Vector3d& c : corners) mean += c;
  mean /= static_cast<double>(corners.size());
  std::vector<double> gap(corners.size());
  // Squared distances rank the same as distances. The mean acts as a first pick that is never
  // kept.
  for (std::size_t i = 0; i < corners.size(); ++i) gap[i] = (corners[i] - mean).squaredNorm();
  std::vector<Eigen::Vector3d> kept;
  kept.reserve(static_cast<std::size_t>(max_vertices));
  while (kept.size() < static_cast<std::size_t>(max_vertices)) {
    const std::size_t pick = static_cast<std::size_t>(std::ranges::max_element(gap) - gap.begin());
    kept.push_back(corners[pick]);
    // The picked corner's own gap drops to 0, so it is not chosen again while any other corner has
    // a positive gap.
    for (std::size_t i = 0; i < corners.size(); ++i) gap[i] = std::min(gap[i], (corners[i] - corners[pick]).squaredNorm());
  }
  std::optional<Hull> reduced = convex_hull(kept);
  return reduced ? std::move(*reduced) : hull;
}

}  // namespace coacd
