/*
 * Unpacks ranges of a hull's four-lane vertex and plane bundles into flat lists, where element i
 * sits in bundle i / 4, lane i % 4.
 */
#include "phys_collision/shapes/hull_export.hpp"

#include "tarven_utils/index_check.hpp"

namespace phys_collision::shapes::convex_hull {

// last is included, so first = last = 5 yields the single vertex in bundle 1, lane 1. The 64-bit
// counter lets the loop end even when last is the largest 32-bit value.
std::vector<Eigen::Vector3f> hull_vertex_list(const ConvexHull& hull, std::uint32_t first, std::uint32_t last) {
  std::vector<Eigen::Vector3f> out;
  for (std::uint64_t i = first; i <= last; ++i) {
    const auto bundle = static_cast<std::uint16_t>(i / 4);
    const PointBundle& b = tarven_utils::at_checked(hull.point_bundles(), bundle);
    const std::size_t lane = i % 4;
    out.emplace_back(b.x[lane], b.y[lane], b.z[lane]);
  }
  return out;
}

// Here end is excluded, so begin = end gives an empty list.
std::vector<Eigen::Vector4f> hull_plane_list(const ConvexHull& hull, std::uint32_t begin, std::uint32_t end) {
  std::vector<Eigen::Vector4f> out;
  for (std::uint32_t i = begin; i < end; ++i) {
    const auto bundle = static_cast<std::uint16_t>(i / 4);
    const PlaneBundle& b = tarven_utils::at_checked(hull.bounding_planes(), bundle);
    const std::size_t lane = i % 4;
    out.emplace_back(b.normal_x[lane], b.normal_y[lane], b.normal_z[lane], b.offset[lane]);
  }
  return out;
}

}  // namespace phys_collision::shapes::convex_hull
