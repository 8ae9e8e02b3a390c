/*
 * Builds a binary tree of boxes over the triangles, splitting at the median along the longest
 * axis. The data needed for closest-point and ray queries is worked out once per triangle in
 * arrays that share the triangle's index. Leaves hold such indices, so the triangle list must keep
 * its order after the build.
 */
#include "tarvensim_sdf_cooking/bvh/sdf_build_bvh.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <numeric>

#include "tarven_utils/fault.hpp"

namespace tarvensim_sdf_cooking::bvh {

namespace {

/// Key of a total order on floats: −0 before +0, NaN after +∞ (like the bit-flip trick
/// of IEEE 754 totalOrder).
std::int32_t total_order_key(float value) {
  const auto bits = std::bit_cast<std::int32_t>(value);
  // For negative values this flips the lower 31 bits, so larger magnitudes sort lower. −0 becomes
  // −1 and +0 stays 0.
  return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

// The middle of the triangle's extent, not its centroid: coordinates 0, 0 and 3 give 1.5, not 1.
float triangle_center(const Triangle& t, int axis) {
  const float lo = std::min({t.a[axis], t.b[axis], t.c[axis]});
  const float hi = std::max({t.a[axis], t.b[axis], t.c[axis]});
  return (lo + hi) * 0.5f;
}

}  // namespace

SdfBuildBvh SdfBuildBvh::make(std::vector<Triangle> triangles) {
  if (triangles.empty()) tarven_utils::fault("SdfBuildBvh needs at least one triangle");
  SdfBuildBvh bvh;
  bvh.triangles_ = std::move(triangles);
  bvh.calc_data_.reserve(bvh.triangles_.size());
  for (const Triangle& t : bvh.triangles_) bvh.calc_data_.push_back(TriangleCalcData::from(t));
  bvh.parity_data_.reserve(bvh.triangles_.size());
  for (const TriangleCalcData& d : bvh.calc_data_) {
    bvh.parity_data_.push_back(ParityRayData::make(d.ab, d.ac, kParityRayDirection));
  }
  bvh.one_over_direction_ = bvh::one_over_direction(kParityRayDirection);
  std::vector<std::size_t> all(bvh.triangles_.size());
  std::iota(all.begin(), all.end(), std::size_t{0});
  bvh.build_node(std::move(all));
  return bvh;
}

std::size_t SdfBuildBvh::build_node(std::vector<std::size_t> indices) {
  constexpr float kLargest = std::numeric_limits<float>::max();
  phys_geom::aabb3::Aabb3 bound{Eigen::Vector3f::Constant(kLargest), Eigen::Vector3f::Constant(-kLargest)};
  for (const std::size_t i : indices) {
    for (const Eigen::Vector3f* v : {&triangles_[i].a, &triangles_[i].b, &triangles_[i].c}) {
      bound.min = bound.min.cwiseMin(*v);
      bound.max = bound.max.cwiseMax(*v);
    }
  }
  const std::size_t index = nodes_.size();
  // The slot is taken before the children are built, which puts the root at index 0, where the
  // queries start. Later pushes can move the array, so the node is reached by index and not by
  // reference.
  nodes_.push_back({bound, BvhLeaf{}});
  if (indices.size() <= kMaxLeafTriangles) {
    nodes_[index].kind = BvhLeaf{std::move(indices)};
    return index;
  }

  const Eigen::Vector3f extent = bound.max - bound.min;
  const int axis = extent.x() >= extent.y() && extent.x() >= extent.z() ? 0 : (extent.y() >= extent.z() ? 1 : 2);
  // The integer key gives a valid order even for NaN, and the stable sort keeps ties in input
  // order, so equal input gives an equal tree.
  std::stable_sort(indices.begin(), indices.end(), [&](std::size_t l, std::size_t r) {
    return total_order_key(triangle_center(triangles_[l], axis)) <
           total_order_key(triangle_center(triangles_[r], axis));
  });
  // Splitting by count ends the recursion even when all centres coincide: 9 triangles become 4 and
  // 5.
  const auto half = static_cast<std::ptrdiff_t>(indices.size() / 2);
  std::vector<std::size_t> right(indices.begin() + half, indices.end());
  indices.resize(static_cast<std::size_t>(half));
  const std::size_t left_node = build_node(std::move(indices));
  const std::size_t right_node = build_node(std::move(right));
  nodes_[index].kind = BvhInner{left_node, right_node};
  return index;
}

}  // namespace tarvensim_sdf_cooking::bvh
