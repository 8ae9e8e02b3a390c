#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <Eigen/Core>

#include "morton_octree/key.hpp"
#include "phys_geom/aabb3.hpp"
#include "tarvensim_sdf_cooking/bvh/sdf_build_bvh.hpp"

namespace tarvensim_sdf_cooking::builder {

using morton_octree::key::MortonKey;
using phys_geom::aabb3::Aabb3;

/// The triangles (indices into the hierarchy's list) that touch one octree cell.
struct CellTriangleOverlap {
  std::vector<std::size_t> triangles;
  bool non_empty = false;
};

/// Whether triangle `t` touches the cell `bound`: a strict box pre-test (the triangle's
/// largest coordinate above the cell's minimum and its smallest below the cell's maximum
/// on every axis), then the exact separating-axis test.
bool triangle_touches_cell(const bvh::Triangle& t, const Aabb3& bound);

/// The caches of one SDF octree build: corner distances keyed by the exact bits of the
/// corner, and per-cell triangle lists, each derived from its parent cell's list.
class SdfBuildContext {
public:
  explicit SdfBuildContext(const bvh::SdfBuildBvh& bvh) : bvh_(bvh) {}

  const bvh::SdfBuildBvh& bvh() const { return bvh_; }

  /// The entries of `candidates` whose triangle touches the cell `bound`, in order.
  std::vector<std::size_t> filter_triangles(const std::vector<std::size_t>& candidates, const Aabb3& bound) const;

  /// Stores (or replaces) the record of `key` made from `triangles`.
  const CellTriangleOverlap& store_cell_triangle_overlap(const MortonKey& key, std::vector<std::size_t> triangles);

  /// The cached record of `key`, made on a miss by `rebuild_cell_triangle_overlap`.
  const CellTriangleOverlap& cell_triangle_overlap(const MortonKey& key, const Aabb3& cell_bound,
                                                   const Aabb3& root_bound, std::uint8_t max_depth);

  /// Makes and stores the record of `key`: its parent's list (made recursively when not
  /// cached; all triangles for the root) filtered against `cell_bound`. Faults when a
  /// parent's bound cannot be computed.
  const CellTriangleOverlap& rebuild_cell_triangle_overlap(const MortonKey& key, const Aabb3& cell_bound,
                                                           const Aabb3& root_bound, std::uint8_t max_depth);

  /// Signed distance to the mesh at `point`, computed once per exact corner position.
  float signed_distance_at_corner(const Eigen::Vector3f& point);

private:
  struct CornerHash {
    std::size_t operator()(const std::array<std::uint32_t, 3>& bits) const;
  };

  const bvh::SdfBuildBvh& bvh_;
  std::unordered_map<std::array<std::uint32_t, 3>, float, CornerHash> corner_cache_;
  std::unordered_map<MortonKey, CellTriangleOverlap> cell_cache_;
};

}  // namespace tarvensim_sdf_cooking::builder
