#include "concavity.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "surface_distance.hpp"
#include "surface_sampling.hpp"

namespace coacd {

double concavity(const Mesh& part, double part_volume, const Hull& hull, int samples) {
  const auto count = static_cast<std::size_t>(samples);
  const SurfaceDistance to_part(part);
  double h_hull = 0.0;
  for (const Eigen::Vector3d& p : sample_surface(hull.mesh, count, false)) {
    h_hull = std::max(h_hull, to_part.distance(p, h_hull));
  }
  double h_part = 0.0;
  for (const Eigen::Vector3d& p : sample_surface(part, count, true)) {
    h_part = std::max(h_part, depth_inside(hull, p));
  }
  const double added_volume = std::max(0.0, hull.volume - part_volume);
  const double r_v = std::cbrt(3.0 * added_volume / (4.0 * std::numbers::pi));
  return std::max({h_hull, h_part, kVolumeWeight * r_v});
}

}  // namespace coacd
