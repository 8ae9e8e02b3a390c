#pragma once

#include <cstddef>
#include <variant>
#include <vector>

#include <Eigen/Core>

#include "phys_geom/aabb3.hpp"
#include "tarvensim_sdf_cooking/bvh/triangle_data.hpp"

namespace tarvensim_sdf_cooking::bvh {

/// Most triangles a leaf node holds; a node with more is split in two.
inline constexpr std::size_t kMaxLeafTriangles = 8;

struct BvhInner {
  std::size_t left;
  std::size_t right;
};

struct BvhLeaf {
  std::vector<std::size_t> triangles;
};

struct BvhNode {
  phys_geom::aabb3::Aabb3 bound;
  std::variant<BvhInner, BvhLeaf> kind;
};

/// A bounding-volume hierarchy over the triangles of one mesh, built once per cooking
/// run to answer signed-distance queries. Nodes are stored in pre-order (a node before
/// its children, the left subtree before the right one); the root is node 0.
class SdfBuildBvh {
public:
  /// Takes over `triangles` (finite and non-degenerate) and builds the hierarchy.
  /// Faults when the list is empty.
  static SdfBuildBvh make(std::vector<Triangle> triangles);

  const std::vector<Triangle>& triangles() const { return triangles_; }
  const std::vector<TriangleCalcData>& calc_data() const { return calc_data_; }
  const std::vector<ParityRayData>& parity_data() const { return parity_data_; }
  const std::vector<BvhNode>& nodes() const { return nodes_; }
  const Eigen::Vector3f& one_over_direction() const { return one_over_direction_; }

private:
  SdfBuildBvh() = default;

  /// Appends the node holding `indices` (and, recursively, its subtree) and returns its index.
  std::size_t build_node(std::vector<std::size_t> indices);

  std::vector<Triangle> triangles_;
  std::vector<TriangleCalcData> calc_data_;
  std::vector<ParityRayData> parity_data_;
  std::vector<BvhNode> nodes_;
  Eigen::Vector3f one_over_direction_ = Eigen::Vector3f::Zero();
};

}  // namespace tarvensim_sdf_cooking::bvh
