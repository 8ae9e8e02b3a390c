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
  // A sparse first pass finds a large distance early; the full pass then stops each search
  // as soon as the point is known to be nearer than that.
  constexpr std::size_t kStride = 16;
  const std::vector<Eigen::Vector3d> on_hull = sample_surface(hull.mesh, count, false);
  double h_hull = 0.0;
  for (std::size_t i = 0; i < on_hull.size(); i += kStride) h_hull = std::max(h_hull, to_part.distance(on_hull[i], h_hull));
  for (std::size_t i = 0; i < on_hull.size(); ++i) {
    if (i % kStride != 0) h_hull = std::max(h_hull, to_part.distance(on_hull[i], h_hull));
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
