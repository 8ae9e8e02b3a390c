/*
 * Recomputes a face's normal, doubled area, centre and vertex count from its edge loop, so it has
 * to run again after the loop changes. The loop must close through live edges, otherwise it
 * faults.
 */
#include "qchull/algo/face.hpp"

#include "tarven_utils/fault.hpp"

namespace qchull::algo::face {

void Face::update_normal_and_center(const HalfEdgeSlab& half_edges, std::span<const Eigen::Vector3d> points) {
  if (mark == FaceMark::Deleted) return;
  const half_edge::HalfEdge* first = half_edges.get(edge);
  if (first == nullptr) tarven_utils::fault("face edge is not a live half-edge");
  const Eigen::Vector3d& v0 = points[first->origin];
  // Fan sum over the loop v0 … v(n−1): Σ (v(k+1) − v0) × (v(k) − v0).
  Eigen::Vector3d normal_sum = Eigen::Vector3d::Zero();
  Eigen::Vector3d vertex_sum = Eigen::Vector3d::Zero();
  std::uint32_t count = 0;
  const half_edge::HalfEdge* current = first;
  const std::size_t limit = half_edges.len();
  do {
    vertex_sum += points[current->origin];
    ++count;
    if (count > limit) tarven_utils::fault("face loop does not close");
    // Edges touching v0 add nothing. A unit square sums two terms of length 1, which gives the
    // doubled area 2.
    normal_sum += (points[current->head] - v0).cross(points[current->origin] - v0);
    if (!current->next) tarven_utils::fault("next must be set");
    current = half_edges.get(*current->next);
    if (current == nullptr) tarven_utils::fault("next is not a live half-edge");
  } while (current != first);
  const double length = normal_sum.norm();
  // Below this length the direction would be mostly rounding, so the previous normal stays and
  // only the area drops to 0.
  if (length > 1e-8) {
    normal = normal_sum / length;
    double_area = length;
  } else {
    double_area = 0.0;
  }
  center = vertex_sum / static_cast<double>(count);
  vertex_count = count;
}

}  // namespace qchull::algo::face
