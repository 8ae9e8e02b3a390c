#pragma once

// A signed-distance field sampled at the corners of the leaf cells of a sparse octree and
// interpolated trilinearly inside each cell. Leaves are kept sorted by the first
// finest-level Morton code they cover, so a point's leaf is found by one binary search.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <Eigen/Core>

#include "morton_octree/error.hpp"
#include "morton_octree/octree.hpp"
#include "phys_collision/shapes/sdf/sdf_sample.hpp"
#include "phys_geom/aabb3.hpp"

namespace phys_collision::shapes::sdf {

using phys_geom::aabb3::Aabb3;

/// Distances at the eight corners of a cell; corner k sits at offsets
/// (k div 4, (k div 2) mod 2, k mod 2) along (x, y, z).
using SdfCornerValues = std::array<float, 8>;

/// One cell carrying samples: its Morton code at its own level ℓ. In a tree of maximum
/// depth D it covers the finest-level codes [code·8^(D−ℓ), (code + 1)·8^(D−ℓ)).
struct SdfLeaf {
  SdfCornerValues corners{};
  std::uint64_t code = 0;
  std::uint8_t level = 0;

  friend bool operator==(const SdfLeaf&, const SdfLeaf&) = default;
};

struct NonFiniteCornerValue {
  friend bool operator==(const NonFiniteCornerValue&, const NonFiniteCornerValue&) = default;
};

/// Why a field could not be built from its leaves.
struct SdfOctreeFieldBuildError : std::variant<morton_octree::error::MortonOctreeError, NonFiniteCornerValue> {
  using variant::variant;
  /// "invalid SDF octree field: {octree error message}" or "SDF leaf contains non-finite corner value".
  std::string message() const;
  friend bool operator==(const SdfOctreeFieldBuildError& a, const SdfOctreeFieldBuildError& b) {
    return static_cast<const variant&>(a) == static_cast<const variant&>(b);
  }
};

class SdfOctreeField final : public SdfField {
public:
  /// A field over `bounds` from leaves that need not tile it: points in no leaf are outside
  /// the domain. Checks the bounds (non-degenerate), every key against `max_depth`, that no
  /// two leaves overlap and that every corner is finite; the leaves are sorted by start code.
  static std::expected<SdfOctreeField, SdfOctreeFieldBuildError> from_leaves(const Aabb3& bounds,
                                                                             std::uint8_t max_depth,
                                                                             std::vector<SdfLeaf> leaves);
  /// A field holding every leaf of a cooked octree.
  static std::expected<SdfOctreeField, SdfOctreeFieldBuildError> from_octree(
      const morton_octree::octree::MortonOctree<SdfCornerValues>& octree);

  /// The trilinear interpolation of the corners of the leaf holding `point`.
  std::expected<float, SdfSampleError> signed_distance(const Eigen::Vector3f& point) const;
  /// The distance with the interpolant's gradient, or a finite-difference gradient where that
  /// one is (nearly) zero.
  SdfSampleResult sample(const Eigen::Vector3f& point) const override;

  std::span<const SdfLeaf> leaves() const { return leaves_; }
  const Aabb3& bounds() const { return bounds_; }
  std::uint8_t max_depth() const { return max_depth_; }

private:
  struct Cell {
    const SdfLeaf* leaf;
    Eigen::Vector3f extent;
    Eigen::Vector3f uvw;
  };

  SdfOctreeField(const Aabb3& bounds, std::uint8_t max_depth, std::vector<SdfLeaf> leaves)
      : leaves_(std::move(leaves)), bounds_(bounds), max_depth_(max_depth) {}

  std::expected<Cell, SdfSampleError> locate(const Eigen::Vector3f& point) const;
  std::expected<Eigen::Vector3f, SdfSampleError> difference_gradient(const Eigen::Vector3f& point,
                                                                     const Cell& cell, float distance) const;

  std::vector<SdfLeaf> leaves_;
  Aabb3 bounds_;
  std::uint8_t max_depth_ = 0;
};

}  // namespace phys_collision::shapes::sdf
