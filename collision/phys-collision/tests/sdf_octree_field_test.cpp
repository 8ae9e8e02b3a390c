/*
 * Builds octree distance fields from hand-made leaves and checks what they return at chosen
 * points. Two helpers make the leaves, one by sampling a function at the cell corners and one by
 * repeating a single value. SdfOctreeField::from_leaves then either gives a field or a build
 * error, and the tests query the field through signed_distance, which needs only the interpolated
 * value, and sample, which needs a gradient too. The cases cover interpolation, missing cells,
 * flat cells, overflowing bounds and rejected input.
 */
#include "phys_collision/shapes/sdf/sdf_octree_field.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace phys_collision::shapes::sdf {
namespace sdf_octree_field_test {
namespace {

using Eigen::Vector3f;
using morton_octree::error::MortonOctreeError;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Bit 4 of k selects the max side in x, bit 2 in y and bit 1 in z, so k = 5 is (max x, min y, max
// z). SdfLeaf::corners is filled in this order.
Vector3f corner_of(const Aabb3& box, int k) {
  return {(k & 4) != 0 ? box.max.x() : box.min.x(), (k & 2) != 0 ? box.max.y() : box.min.y(),
          (k & 1) != 0 ? box.max.z() : box.min.z()};
}

/// A leaf whose corners sample `f` at the corners of `box`.
template <class F>
SdfLeaf leaf_sampling(const Aabb3& box, std::uint64_t code, std::uint8_t level, F f) {
  // The caller must pass the box that code and level denote within the field's bounds; nothing
  // here checks that they agree.
  SdfLeaf leaf{{}, code, level};
  for (int k = 0; k < 8; ++k) leaf.corners[k] = f(corner_of(box, k));
  return leaf;
}

SdfLeaf constant_leaf(std::uint64_t code, std::uint8_t level, float value) {
  SdfLeaf leaf{{}, code, level};
  leaf.corners.fill(value);
  return leaf;
}

// A linear field is reproduced exactly by trilinear interpolation, with its constant gradient.
TEST(SdfOctreeField, LinearFieldDistanceAndGradient) {
  // The extents differ per axis, so a gradient not divided by the cell's size would show. Along x
  // the corners differ by 4 over a length of 2, along z by -4 over 4, giving 2 and -1.
  const Aabb3 bounds{{0, 0, 0}, {2, 1, 4}};
  const auto f = [](const Vector3f& p) { return 1.0f + 2.0f * p.x() + 3.0f * p.y() - p.z(); };
  const auto field = SdfOctreeField::from_leaves(bounds, 2, {leaf_sampling(bounds, 0, 0, f)});
  ASSERT_TRUE(field.has_value()) << field.error().message();
  // Includes both extreme corners of the bounds, which count as inside. At (0.5, 0.25, 1) the
  // field is 1 + 1 + 0.75 - 1 = 1.75.
  const Vector3f inside[] = {{0.5f, 0.25f, 1}, {1.9f, 0.9f, 3.5f}, {0, 0, 0}, {2, 1, 4}, {1, 0.5f, 0}};
  for (const Vector3f& p : inside) {
    SCOPED_TRACE(p.transpose());
    const auto distance = field->signed_distance(p);
    ASSERT_TRUE(distance.has_value());
    EXPECT_NEAR(*distance, f(p), 1e-5f);
    const auto sample = field->sample(p);
    ASSERT_TRUE(sample.has_value());
    EXPECT_NEAR(sample->distance, f(p), 1e-5f);
    EXPECT_TRUE(sample->gradient.isApprox(Vector3f(2, 3, -1), 1e-5f)) << sample->gradient.transpose();
  }
  // A NaN coordinate counts as outside the domain here, unlike in the analytic fields, which
  // report Invalid.
  for (const Vector3f& p : {Vector3f(2.001f, 0.5f, 1), Vector3f(1, -0.001f, 1), Vector3f(kNaN, 0.5f, 1)}) {
    SCOPED_TRACE(p.transpose());
    EXPECT_EQ(field->signed_distance(p).error(), SdfSampleError::OutsideDomain);
    EXPECT_EQ(field->sample(p).error(), SdfSampleError::OutsideDomain);
  }
}

TEST(SdfOctreeField, GapsAndEmptyFieldsAreOutsideTheDomain) {
  const Aabb3 bounds{{0, 0, 0}, {1, 1, 1}};
  // Octants 1 and 7 (the cells at (0, 0, 1) and (1, 1, 1)) hold no leaf.
  std::vector<SdfLeaf> leaves;
  // Code 6 comes first on purpose: the check on leaves().front() below shows that the field holds
  // its leaves sorted by code.
  for (std::uint64_t o : {6u, 0u, 2u, 3u, 4u, 5u}) leaves.push_back(constant_leaf(o, 1, 0.5f));
  const auto field = SdfOctreeField::from_leaves(bounds, 1, leaves);
  ASSERT_TRUE(field.has_value());
  EXPECT_EQ(field->leaves().front().code, 0u);
  // High x, low y and high z make octant 4 + 0 + 1 = 5, which has a leaf.
  EXPECT_EQ(field->signed_distance({0.75f, 0.25f, 0.75f}).value(), 0.5f);
  // The points fall into octants 1, 7 and 7. The upper corner of the bounds belongs to the last
  // octant, not to a cell beyond it.
  for (const Vector3f& p : {Vector3f(0.25f, 0.25f, 0.75f), Vector3f(0.75f, 0.75f, 0.75f), Vector3f(1, 1, 1)}) {
    SCOPED_TRACE(p.transpose());
    EXPECT_EQ(field->signed_distance(p).error(), SdfSampleError::OutsideDomain);
    EXPECT_EQ(field->sample(p).error(), SdfSampleError::OutsideDomain);
  }
  // Having no leaves is not a build error; the field simply has no point inside its domain.
  const auto empty = SdfOctreeField::from_leaves(bounds, 1, {});
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->signed_distance({0.5f, 0.5f, 0.5f}).error(), SdfSampleError::OutsideDomain);
}

TEST(SdfOctreeField, EqualCornersGiveADistanceButNoGradient) {
  const Aabb3 bounds{{-1, -1, -1}, {1, 1, 1}};
  const auto field = SdfOctreeField::from_leaves(bounds, 3, {constant_leaf(0, 0, -0.25f)});
  ASSERT_TRUE(field.has_value());
  for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(-1, -1, -1), Vector3f(1, 0.3f, -0.7f)}) {
    SCOPED_TRACE(p.transpose());
    // The value is still well defined where the gradient is not, so only sample fails.
    EXPECT_EQ(field->signed_distance(p).value(), -0.25f);
    EXPECT_EQ(field->sample(p).error(), SdfSampleError::DegenerateGradient);
  }
}

// Bounds whose extent overflows to infinity give cells without a usable size.
TEST(SdfOctreeField, CellsOfInfiniteExtentAreInvalid) {
  // The extent is 6e38, above the largest float of about 3.4e38, though both bounds are finite.
  // The build accepts this, and the error appears only when a point is queried.
  const Aabb3 huge{Vector3f::Constant(-3e38f), Vector3f::Constant(3e38f)};
  const auto field = SdfOctreeField::from_leaves(huge, 0, {constant_leaf(0, 0, 1.0f)});
  ASSERT_TRUE(field.has_value());
  EXPECT_EQ(field->signed_distance({0, 0, 0}).error(), SdfSampleError::Invalid);
  EXPECT_EQ(field->sample({1, 2, 3}).error(), SdfSampleError::Invalid);
}

// A flat cell at the bounds' min x face next to a sloped one: the analytic gradient is zero
// there, so the gradient comes from finite differences, one-sided (forward) along x.
TEST(SdfOctreeField, DifferenceGradientIsOneSidedAtTheMinFace) {
  // Level 1 splits x into two cells, each 0.0002 wide, which is less than the difference step used
  // below.
  const Aabb3 bounds{{0, 0, 0}, {0.0004f, 1, 1}};
  const float slope = 1000.0f;  // distance per unit x in the upper-x cells
  std::vector<SdfLeaf> leaves;
  for (std::uint64_t o = 0; o < 8; ++o) {
    SdfLeaf leaf = constant_leaf(o, 1, 1.0f);
    if (o >= 4) {
      // Corners 4 to 7 are those on the max x side, so the upper cells rise from 1 to 1.2 while
      // the lower ones stay at 1.
      for (int k = 4; k < 8; ++k) leaf.corners[k] = 1.0f + slope * 0.0002f;
    }
    leaves.push_back(leaf);
  }
  const auto field = SdfOctreeField::from_leaves(bounds, 1, leaves);
  ASSERT_TRUE(field.has_value());
  // On the min x face a backward step would leave the bounds.
  const Vector3f p(0, 0.25f, 0.25f);
  const auto sample = field->sample(p);
  ASSERT_TRUE(sample.has_value()) << static_cast<int>(sample.error());
  // The step is the floor √(2⁻²³), as the cells are thinner than a thousand of them.
  const float h = 3.4526698e-4f;
  // The step of about 0.000345 passes the flat cell and ends in the sloped one, at about 1.1453.
  // The expected x gradient is therefore about 0.1453 / 0.000345, near 421, not the slope of 1000.
  const float forward = 1.0f + slope * (h - 0.0002f);
  EXPECT_FLOAT_EQ(sample->distance, 1.0f);
  EXPECT_NEAR(sample->gradient.x(), (forward - 1.0f) / h, 0.5f);
  // Exactly zero, since the field does not vary along y or z and the differences cancel without
  // rounding.
  EXPECT_EQ(sample->gradient.y(), 0.0f);
  EXPECT_EQ(sample->gradient.z(), 0.0f);
}

TEST(SdfOctreeField, BuildErrors) {
  const Aabb3 unit{{0, 0, 0}, {1, 1, 1}};
  SdfLeaf nan_corner = constant_leaf(0, 0, 1.0f);
  nan_corner.corners[5] = kNaN;
  struct Bad {
    std::string name;
    Aabb3 bounds;
    std::uint8_t max_depth;
    std::vector<SdfLeaf> leaves;
    SdfOctreeFieldBuildError error;
    std::string message;
  };
  // Level 1 has only the codes 0 to 7, so 8 is too large. In the overlap case the root leaf covers
  // the depth 1 codes 0 to 7 and ends at 8, past the next leaf's start at 3, hence {8, 3}.
  const Bad cases[] = {
      {"flat bounds", {{0, 0, 0}, {1, 0, 1}}, 1, {constant_leaf(0, 0, 1)},
       MortonOctreeError(morton_octree::error::DegenerateRootBound{}),
       "invalid SDF octree field: " + MortonOctreeError(morton_octree::error::DegenerateRootBound{}).message()},
      {"prefix beyond its level", unit, 2, {constant_leaf(8, 1, 1)},
       MortonOctreeError(morton_octree::error::PrefixExceedsDepth{8, 1}),
       "invalid SDF octree field: " + MortonOctreeError(morton_octree::error::PrefixExceedsDepth{8, 1}).message()},
      {"overlapping leaves", unit, 1, {constant_leaf(0, 0, 1), constant_leaf(3, 1, 1)},
       MortonOctreeError(morton_octree::error::OverlappingRanges{8, 3}),
       "invalid SDF octree field: " + MortonOctreeError(morton_octree::error::OverlappingRanges{8, 3}).message()},
      {"NaN corner", unit, 1, {nan_corner}, NonFiniteCornerValue{}, "SDF leaf contains non-finite corner value"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    const auto field = SdfOctreeField::from_leaves(c.bounds, c.max_depth, c.leaves);
    // Asserted because error() is read next. A failure here ends the whole test, so the later
    // cases are not run.
    ASSERT_FALSE(field.has_value());
    EXPECT_EQ(field.error(), c.error);
    EXPECT_EQ(field.error().message(), c.message);
  }
}

}  // namespace
}  // namespace sdf_octree_field_test
}  // namespace phys_collision::shapes::sdf
