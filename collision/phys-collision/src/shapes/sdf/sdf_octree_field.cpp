/*
 * Holds a signed distance field as octree leaves with eight corner distances each, and samples it
 * at points. Construction checks the leaves and sorts them by Morton range. Every later query
 * depends on that order, because locate finds a point's leaf by binary search over the ranges.
 * Distances then come from trilinear interpolation within the leaf, and gradients from its exact
 * derivative, with finite differences as a fallback where that derivative is unusable.
 */
#include "phys_collision/shapes/sdf/sdf_octree_field.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "morton_octree/key.hpp"

namespace phys_collision::shapes::sdf {
namespace {

using Eigen::Vector3f;
using morton_octree::error::MortonOctreeError;
using morton_octree::key::MortonKey;

/// 2⁻²³: gradients whose squared length is at or below it carry no usable direction.
constexpr float kMinGradientSquared = 1.1920929e-7f;
/// √(2⁻²³): the smallest finite-difference step.
constexpr float kMinDifferenceStep = 3.4526698e-4f;

// The leaf's first Morton code at max_depth. Together with end_of it forms a half-open range,
// which lets leaves of any level be compared with full-depth point codes.
std::uint64_t start_of(const SdfLeaf& leaf, std::uint8_t max_depth) {
  return MortonKey{leaf.code, leaf.level}.range_start(max_depth);
}
std::uint64_t end_of(const SdfLeaf& leaf, std::uint8_t max_depth) {
  return MortonKey{leaf.code, leaf.level}.range_end(max_depth);
}

/// Trilinear interpolation: along x (corner k with k + 4), then y (k with k + 2), then z.
float trilinear(const SdfCornerValues& c, const Vector3f& uvw) {
  // A corner's index holds its position in bits: 4 for high x, 2 for high y, 1 for high z. If
  // corners 0 to 3 are 0 and corners 4 to 7 are 1, a point at u = 0.25 gets 0.25 whatever v and w
  // are.
  float along_x[4];
  for (int k = 0; k < 4; ++k) along_x[k] = c[k] + (c[k + 4] - c[k]) * uvw.x();
  float along_y[2];
  for (int k = 0; k < 2; ++k) along_y[k] = along_x[k] + (along_x[k + 2] - along_x[k]) * uvw.y();
  return along_y[0] + (along_y[1] - along_y[0]) * uvw.z();
}

/// Exact gradient of the trilinear interpolant, in distance per unit length.
Vector3f trilinear_gradient(const SdfCornerValues& c, const Vector3f& uvw, const Vector3f& extent) {
  const float u = uvw.x(), v = uvw.y(), w = uvw.z();
  Vector3f d = Vector3f::Zero();
  for (int k = 0; k < 8; ++k) {
    const bool hx = (k & 4) != 0, hy = (k & 2) != 0, hz = (k & 1) != 0;
    // Differentiating along an axis replaces that axis's weight with +1 or −1 and leaves the other
    // two weights in place.
    const float wx = hx ? u : 1.0f - u, wy = hy ? v : 1.0f - v, wz = hz ? w : 1.0f - w;
    d.x() += c[k] * (hx ? 1.0f : -1.0f) * wy * wz;
    d.y() += c[k] * (hy ? 1.0f : -1.0f) * wx * wz;
    d.z() += c[k] * (hz ? 1.0f : -1.0f) * wx * wy;
  }
  // The sums are per unit of uvw. A rise of 1 across a leaf 2 long in x becomes a slope of 0.5.
  return d.cwiseQuotient(extent);
}

bool usable_gradient(const Vector3f& g) { return g.allFinite() && g.squaredNorm() > kMinGradientSquared; }

/// A positive finite extent; positive subnormals pass.
bool usable_extent(float e) { return e > 0.0f && std::isfinite(e); }

}  // namespace

std::string SdfOctreeFieldBuildError::message() const {
  if (const auto* octree = std::get_if<MortonOctreeError>(this)) {
    return fmt::format("invalid SDF octree field: {}", octree->message());
  }
  return "SDF leaf contains non-finite corner value";
}

// Takes ownership of the leaves and returns the first failure found, testing the bounds, then all
// keys, then all corner values, then overlaps. Gaps between leaves are allowed, and so is an empty
// list, for which every later query reports OutsideDomain.
std::expected<SdfOctreeField, SdfOctreeFieldBuildError> SdfOctreeField::from_leaves(const Aabb3& bounds,
                                                                                    std::uint8_t max_depth,
                                                                                    std::vector<SdfLeaf> leaves) {
  if (auto ok = morton_octree::octree::validate_root_bound(bounds); !ok) return std::unexpected(ok.error());
  // Keys are checked before the sort, which derives each leaf's range from its code and level.
  for (const SdfLeaf& leaf : leaves) {
    if (auto ok = morton_octree::key::check_key(leaf.code, leaf.level, max_depth); !ok) {
      return std::unexpected(ok.error());
    }
  }
  for (const SdfLeaf& leaf : leaves) {
    if (!std::ranges::all_of(leaf.corners, [](float value) { return std::isfinite(value); })) {
      return std::unexpected(NonFiniteCornerValue{});
    }
  }
  std::ranges::stable_sort(leaves, {}, [&](const SdfLeaf& leaf) { return start_of(leaf, max_depth); });
  // Once sorted, comparing neighbours is enough: if each leaf starts at or after the end of the
  // one before, no two overlap. Duplicate keys share a start and so fail here, while ranges that
  // just touch pass.
  for (std::size_t i = 1; i < leaves.size(); ++i) {
    const std::uint64_t previous_end = end_of(leaves[i - 1], max_depth);
    const std::uint64_t next_start = start_of(leaves[i], max_depth);
    // Overlapping leaves would make the binary search pick one of two answers silently.
    if (next_start < previous_end) {
      return std::unexpected(MortonOctreeError(morton_octree::error::OverlappingRanges{previous_end, next_start}));
    }
  }
  return SdfOctreeField(bounds, max_depth, std::move(leaves));
}

// Flattens the tree's leaves and sends them through the same checks and sort as any other list.
std::expected<SdfOctreeField, SdfOctreeFieldBuildError> SdfOctreeField::from_octree(
    const morton_octree::octree::MortonOctree<SdfCornerValues>& octree) {
  std::vector<SdfLeaf> leaves;
  leaves.reserve(octree.leaves().size());
  for (const auto& leaf : octree.leaves()) leaves.push_back(SdfLeaf{leaf.value, leaf.key.prefix, leaf.key.depth});
  return from_leaves(octree.root_bound(), octree.max_depth(), std::move(leaves));
}

// Finds the leaf holding the point, with its extent and the point's fractional position in it. The
// cell points into leaves_, so it must not outlive the field.
std::expected<SdfOctreeField::Cell, SdfSampleError> SdfOctreeField::locate(const Vector3f& point) const {
  const auto code = morton_octree::octree::point_to_morton_code(bounds_, max_depth_, point);
  if (!code || leaves_.empty()) return std::unexpected(SdfSampleError::OutsideDomain);
  // The last leaf starting at or before the code; the point is in it unless it lies in a gap.
  const auto after = std::upper_bound(leaves_.begin(), leaves_.end(), *code, [&](std::uint64_t c, const SdfLeaf& l) {
    return c < start_of(l, max_depth_);
  });
  if (after == leaves_.begin()) return std::unexpected(SdfSampleError::OutsideDomain);
  const SdfLeaf& leaf = *(after - 1);
  // With leaves covering [0, 8) and [16, 24), code 10 selects the first leaf, but 10 is past its
  // end, so the point lies in a gap.
  if (*code >= end_of(leaf, max_depth_)) return std::unexpected(SdfSampleError::OutsideDomain);
  const auto box = morton_octree::octree::leaf_bound(bounds_, max_depth_, MortonKey{leaf.code, leaf.level});
  if (!box) return std::unexpected(SdfSampleError::Invalid);
  const Vector3f extent = box->max - box->min;
  // The position is divided by the extent, so a zero or infinite side has to be refused first.
  if (!usable_extent(extent.x()) || !usable_extent(extent.y()) || !usable_extent(extent.z())) {
    return std::unexpected(SdfSampleError::Invalid);
  }
  return Cell{&leaf, extent, (point - box->min).cwiseQuotient(extent)};
}

std::expected<float, SdfSampleError> SdfOctreeField::signed_distance(const Vector3f& point) const {
  const auto cell = locate(point);
  if (!cell) return std::unexpected(cell.error());
  return trilinear(cell->leaf->corners, cell->uvw);
}

SdfSampleResult SdfOctreeField::sample(const Vector3f& point) const {
  const auto cell = locate(point);
  if (!cell) return std::unexpected(cell.error());
  const float distance = trilinear(cell->leaf->corners, cell->uvw);
  const Vector3f gradient = trilinear_gradient(cell->leaf->corners, cell->uvw, cell->extent);
  // The exact gradient vanishes, for example, where all eight corners are equal. The differences
  // can still find a slope there, since their samples may fall in neighbouring leaves.
  if (usable_gradient(gradient)) return SdfSample{distance, gradient};
  const auto fallback = difference_gradient(point, *cell, distance);
  if (!fallback) return std::unexpected(fallback.error());
  return SdfSample{distance, *fallback};
}

// Central differences where both neighbours are in the bounds, one-sided ones at a face.
std::expected<Vector3f, SdfSampleError> SdfOctreeField::difference_gradient(const Vector3f& point, const Cell& cell,
                                                                            float distance) const {
  // A shortest side of 1 gives a step of 0.001. A side of 0.1 would give 0.0001, so the minimum
  // step is used instead.
  const float h = std::max(0.001f * cell.extent.minCoeff(), kMinDifferenceStep);
  Vector3f gradient;
  for (int axis = 0; axis < 3; ++axis) {
    Vector3f forward = point, backward = point;
    forward[axis] += h;
    backward[axis] -= h;
    const bool has_forward = forward[axis] <= bounds_.max[axis];
    const bool has_backward = backward[axis] >= bounds_.min[axis];
    // Happens only when the bounds are so thin on this axis that a step either way leaves them.
    if (!has_forward && !has_backward) return std::unexpected(SdfSampleError::DegenerateGradient);
    // A missing neighbour keeps the centre's distance, which makes the difference one-sided. At
    // the upper face with distance 0.5, behind 0.499 and h 0.001, the slope is 0.001 / 0.001 = 1.
    float ahead = distance, behind = distance, span = h;
    if (has_forward) {
      const auto d = signed_distance(forward);
      // A neighbour inside the bounds may still fall in a gap between leaves. Its error then fails
      // the whole gradient.
      if (!d) return std::unexpected(d.error());
      ahead = *d;
    }
    if (has_backward) {
      const auto d = signed_distance(backward);
      if (!d) return std::unexpected(d.error());
      behind = *d;
    }
    if (has_forward && has_backward) span = 2.0f * h;
    gradient[axis] = (ahead - behind) / span;
  }
  if (!usable_gradient(gradient)) return std::unexpected(SdfSampleError::DegenerateGradient);
  return gradient;
}

}  // namespace phys_collision::shapes::sdf
