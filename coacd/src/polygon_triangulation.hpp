#pragma once

// Triangulation of planar regions bounded by closed loops (outer boundaries and holes).

#include <vector>

#include <Eigen/Core>

#include "mesh.hpp"

namespace coacd {

/// Triangulates the region bounded by `loops` (indices into `points`): a loop of positive
/// signed area is an outer boundary, one of negative area a hole of the smallest outer
/// loop around it. Holes are joined to their outer loop by bridge edges, then ears are
/// clipped. Triangles are counter-clockwise; every loop edge is used by one triangle.
std::vector<Triangle> triangulate_loops(const std::vector<Eigen::Vector2d>& points,
                                        const std::vector<std::vector<int>>& loops);

}  // namespace coacd
