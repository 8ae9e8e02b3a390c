#pragma once

// Evenly spread points on a mesh surface.

#include <cstddef>
#include <vector>

#include <Eigen/Core>

#include "mesh.hpp"

namespace coacd {

/// About `count` points spread by area: triangle t gets n_t of them, n_t being the step of
/// round(count · (area of triangles 0..t) / total), so that small triangles pool their share; the centroids of the m² sub-triangles of its m-fold subdivision with
/// m = ceil(sqrt(n_t)). A regular pattern keeps the largest-distance estimates steady from
/// one candidate cut to the next. Cap triangles are skipped when `skip_caps`.
std::vector<Eigen::Vector3d> sample_surface(const Mesh& mesh, std::size_t count, bool skip_caps);

}  // namespace coacd
