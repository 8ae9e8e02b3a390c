#pragma once

#include <array>

#include "morton_octree/octree.hpp"
#include "phys_geom/aabb3.hpp"

namespace tarvensim_sdf_cooking::builder {

/// Signed distances at a cell's eight corners; corner i = 4·x + 2·y + z with x, y, z
/// 0 at the cell's minimum and 1 at its maximum on that axis. Negative inside the mesh.
using SdfCornerValues = std::array<float, 8>;

/// A mesh cooked into an adaptive signed-distance field.
struct SdfOctreeData {
  /// Leaves with their corner distances; the root bound is the mesh bound grown by 10 %
  /// of its extent on every side, and the maximum depth is 6.
  morton_octree::octree::MortonOctree<SdfCornerValues> octree;
  /// The scaled mesh bound, without the margin.
  phys_geom::aabb3::Aabb3 mesh_bound;
};

}  // namespace tarvensim_sdf_cooking::builder
