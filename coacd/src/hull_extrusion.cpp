/*
 * Shifts the hull corners lying on cut planes and rebuilds the hull, falling back to the input
 * hull.
 */
#include "hull_extrusion.hpp"

#include <cmath>

namespace coacd {

Hull extrude_hull(const Hull& hull, const std::vector<Plane>& cuts, double margin, double tolerance) {
  std::vector<Eigen::Vector3d> moved = hull.mesh.vertices;
  bool changed = false;
  for (Eigen::Vector3d& corner : moved) {
    Eigen::Vector3d push = Eigen::Vector3d::Zero();
    for (const Plane& cut : cuts) {
      // Pushes add up: at margin 0.1, a corner on two perpendicular cuts moves 0.141 in total.
      if (std::abs(cut.normal.dot(corner) - cut.offset) <= tolerance) push += margin * cut.normal;
    }
    changed = changed || !push.isZero();
    corner += push;
  }
  if (!changed) return hull;
  std::optional<Hull> grown = convex_hull(moved);
  return grown ? std::move(*grown) : hull;
}

}  // namespace coacd
