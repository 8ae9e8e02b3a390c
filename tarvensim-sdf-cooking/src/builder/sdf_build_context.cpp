/*
 * Holds the two caches that make the octree build affordable: the triangles touching each visited
 * cell, and the signed distance at each sampled corner. A cell's list is filtered from its
 * parent's, so the candidates shrink with depth. Both caches grow as they are asked, and distances
 * come from the BVH on a miss.
 */
#include "tarvensim_sdf_cooking/builder/sdf_build_context.hpp"

#include <algorithm>
#include <bit>
#include <numeric>

#include "morton_octree/octree.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_sdf_cooking/bvh/signed_distance.hpp"
#include "tarvensim_sdf_cooking/bvh/triangle_aabb_overlap.hpp"

namespace tarvensim_sdf_cooking::builder {

// Runs a cheap interval check per axis before the full overlap test. Its comparisons are strict,
// so contact with a face plane alone does not count: for a cell from 0 to 1 in x, a triangle whose
// largest x is 0 is rejected.
bool triangle_touches_cell(const bvh::Triangle& t, const Aabb3& bound) {
  for (int i = 0; i < 3; ++i) {
    const float hi = std::max({t.a[i], t.b[i], t.c[i]});
    const float lo = std::min({t.a[i], t.b[i], t.c[i]});
    if (!(hi > bound.min[i] && lo < bound.max[i])) return false;
  }
  return bvh::triangle_aabb_overlaps(t, bound);
}

std::vector<std::size_t> SdfBuildContext::filter_triangles(const std::vector<std::size_t>& candidates,
                                                           const Aabb3& bound) const {
  std::vector<std::size_t> kept;
  for (const std::size_t t : candidates) {
    if (triangle_touches_cell(bvh_.triangles()[t], bound)) kept.push_back(t);
  }
  return kept;
}

const CellTriangleOverlap& SdfBuildContext::store_cell_triangle_overlap(const MortonKey& key,
                                                                        std::vector<std::size_t> triangles) {
  // Has to be read before the list is moved into the record.
  const bool non_empty = !triangles.empty();
  CellTriangleOverlap& record = cell_cache_[key];
  record = CellTriangleOverlap{std::move(triangles), non_empty};
  return record;
}

// The cache is looked up by key alone and the boxes matter only on a miss, so one context must
// serve a single root box and max_depth.
const CellTriangleOverlap& SdfBuildContext::cell_triangle_overlap(const MortonKey& key, const Aabb3& cell_bound,
                                                                  const Aabb3& root_bound, std::uint8_t max_depth) {
  if (const auto found = cell_cache_.find(key); found != cell_cache_.end()) return found->second;
  return rebuild_cell_triangle_overlap(key, cell_bound, root_bound, max_depth);
}

// Climbs until it meets a cached ancestor or the root, then filters downwards, storing a list for
// each cell on the way. For a depth 3 cell with just its depth 1 ancestor cached, the depth 2 list
// is built and stored first.
const CellTriangleOverlap& SdfBuildContext::rebuild_cell_triangle_overlap(const MortonKey& key,
                                                                          const Aabb3& cell_bound,
                                                                          const Aabb3& root_bound,
                                                                          std::uint8_t max_depth) {
  std::vector<std::size_t> candidates;
  if (key == MortonKey::root()) {
    candidates.resize(bvh_.triangles().size());
    std::iota(candidates.begin(), candidates.end(), std::size_t{0});
  } else {
    const auto parent = key.parent();
    if (!parent) tarven_utils::fault("non-root Morton key without a parent: " + key.debug());
    if (const auto found = cell_cache_.find(*parent); found != cell_cache_.end()) {
      candidates = found->second.triangles;
    } else {
      const auto parent_bound = morton_octree::octree::leaf_bound(root_bound, max_depth, *parent);
      if (!parent_bound) tarven_utils::fault("parent cell bound failed: " + parent_bound.error().message());
      candidates = rebuild_cell_triangle_overlap(*parent, *parent_bound, root_bound, max_depth).triangles;
    }
  }
  return store_cell_triangle_overlap(key, filter_triangles(candidates, cell_bound));
}

std::size_t SdfBuildContext::CornerHash::operator()(const std::array<std::uint32_t, 3>& bits) const {
  std::uint64_t h = bits[0];
  h = h * 0x9E3779B97F4A7C15ull ^ bits[1];
  h = h * 0x9E3779B97F4A7C15ull ^ bits[2];
  return static_cast<std::size_t>(h ^ (h >> 29));
}

// The key is the exact bit pattern, so a hit needs identical coordinates. A corner that differs in
// the last bit, or −0 against +0, is simply computed again.
float SdfBuildContext::signed_distance_at_corner(const Eigen::Vector3f& point) {
  const std::array<std::uint32_t, 3> bits{std::bit_cast<std::uint32_t>(point.x()),
                                          std::bit_cast<std::uint32_t>(point.y()),
                                          std::bit_cast<std::uint32_t>(point.z())};
  if (const auto found = corner_cache_.find(bits); found != corner_cache_.end()) return found->second;
  const float distance = bvh::signed_distance_to_mesh(point, bvh_);
  corner_cache_.emplace(bits, distance);
  return distance;
}

}  // namespace tarvensim_sdf_cooking::builder
