// Four-lane pair records and the writer that fills them from pair items.

#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include "phys_collision/collision_tasks/pair_item.hpp"
#include "phys_collision/collision_tasks/pairs.hpp"

namespace {

using namespace phys_collision::collision_tasks;
using namespace phys_collision::collision_tasks::pairs;
using namespace phys_collision::shapes;
using phys_collision::shapes::triangle::Triangle;

// Spreads scalar pair items over the lanes of a four-lane record with write_wide, then reads each
// lane back. Lanes below the item count must hold their item's values, and the lanes past it
// neutral ones: identity orientations, zero offsets, margins and sizes, and null handles or ids.
// Values are copied and not calculated, so the comparisons are exact.
void expect_identity(const phys_collision::wide::QuatX4& q, std::size_t lane) {
  EXPECT_EQ(q.lane(lane).coeffs(), Eigen::Quaternionf::Identity().coeffs()) << "lane " << lane;
}

// No writer runs here: these are the values a record has from construction alone.
TEST(PairRecords, FliplessDefaultIsNeutralInEveryLane) {
  const FliplessPairWide<CuboidWide> record{};
  for (std::size_t lane = 0; lane < 4; ++lane) {
    expect_identity(record.orientation_a, lane);
    expect_identity(record.orientation_b, lane);
    // The literal has 33 bits set, so a handle lane must be wider than 32 bits to hold it.
    EXPECT_EQ(record.handles[lane], 0x1ffffffffu);
    EXPECT_EQ(record.shape_a.half_extents.lane(lane), Eigen::Vector3f::Zero());
    EXPECT_EQ(record.shape_b.half_extents.lane(lane), Eigen::Vector3f::Zero());
    EXPECT_EQ(record.offset_b.lane(lane), Eigen::Vector3f::Zero());
    EXPECT_EQ(record.margin[lane], 0.0f);
  }
}

// Sizes, offsets, handles and margins grow with the index, so a value in the wrong lane shows up.
// Item 0 has half extents (1, 2, 3), offset (1, −1, 0) and handle 100; item 4 has f = 5 and handle
// 104.
std::vector<batches::PairItem<shape::Cuboid, Triangle>> cuboid_triangle_items(std::size_t count) {
  std::vector<batches::PairItem<shape::Cuboid, Triangle>> items;
  for (std::size_t i = 0; i < count; ++i) {
    // Starts at 1, so no item has the zero sizes or margin of a neutral lane.
    const float f = static_cast<float>(i + 1);
    batches::PairItem<shape::Cuboid, Triangle> item;
    item.shape_a = shape::Cuboid{Eigen::Vector3f(f, 2 * f, 3 * f)};
    // For item 0 this equals the neutral triangle checked below; the later items differ from it.
    item.shape_b = Triangle{Eigen::Vector3f(f, 0, 0), Eigen::Vector3f(0, f, 0), Eigen::Vector3f(0, 0, f)};
    // Eigen takes w first, so this is a half turn about x and the next a half turn about y: exact
    // in float, different from each other and from the identity.
    item.orientation_a = Eigen::Quaternionf(0, 1, 0, 0);
    item.orientation_b = Eigen::Quaternionf(0, 0, 1, 0);
    item.offset_b = Eigen::Vector3f(f, -f, 0);
    item.handle = 100 + i;
    item.margin = 0.1f * f;
    item.flipped = i == 1;
    items.push_back(item);
  }
  return items;
}

// A partial chunk: three lanes filled, one left over.
TEST(PairRecords, WritingThreeItemsLeavesTheFourthLaneNeutral) {
  const auto items = cuboid_triangle_items(3);
  StandardPairWide<CuboidWide, TriangleWide> record;
  write_wide(record, items.begin(), items.size());
  for (std::size_t lane = 0; lane < 3; ++lane) {
    const auto& item = items[lane];
    EXPECT_EQ(record.shape_a.half_extents.lane(lane), item.shape_a.half_extents);
    EXPECT_EQ(record.shape_b.lane(lane).c, item.shape_b.c);
    EXPECT_EQ(record.orientation_a.lane(lane).coeffs(), item.orientation_a.coeffs());
    EXPECT_EQ(record.orientation_b.lane(lane).coeffs(), item.orientation_b.coeffs());
    EXPECT_EQ(record.offset_b.lane(lane), item.offset_b);
    EXPECT_EQ(record.margin[lane], item.margin);
    EXPECT_EQ(record.handles[lane], item.handle);
  }
  // Only the flipped item's lane has its flip mask set.
  EXPECT_EQ(record.flip_mask.bits(0), 0u);
  // A set lane has all 32 bits on, not just one.
  EXPECT_EQ(record.flip_mask.bits(1), 0xFFFFFFFFu);
  EXPECT_EQ(record.flip_mask.bits(2), 0u);

  // Unlike the other shapes, the neutral triangle is not all zeros: its unit corners span a real
  // area, so a normal computed from an unused lane has a length to divide by.
  const Triangle neutral = record.shape_b.lane(3);
  EXPECT_EQ(neutral.a, Eigen::Vector3f(1, 0, 0));
  EXPECT_EQ(neutral.b, Eigen::Vector3f(0, 1, 0));
  EXPECT_EQ(neutral.c, Eigen::Vector3f(0, 0, 1));
  expect_identity(record.orientation_a, 3);
  expect_identity(record.orientation_b, 3);
  EXPECT_EQ(record.handles[3], NULL_PAIR_HANDLE);
  EXPECT_EQ(record.flip_mask.bits(3), 0u);
  EXPECT_EQ(record.shape_a.half_extents.lane(3), Eigen::Vector3f::Zero());
  EXPECT_EQ(record.margin[3], 0.0f);
}

// The same record is written twice, so the second call has to reset the three lanes it does not
// fill. Otherwise lane 1 would still hold handle 101 and offset (2, −2, 0) from the first chunk.
TEST(PairRecords, ALaterShortChunkKeepsNoLaneOfTheEarlierOne) {
  const auto items = cuboid_triangle_items(5);
  StandardPairWide<CuboidWide, TriangleWide> record;
  write_wide(record, items.begin(), 4);
  write_wide(record, items.begin() + 4, 1);
  EXPECT_EQ(record.handles[0], 104u);
  for (std::size_t lane = 1; lane < 4; ++lane) {
    EXPECT_EQ(record.handles[lane], NULL_PAIR_HANDLE);
    EXPECT_EQ(record.offset_b.lane(lane), Eigen::Vector3f::Zero());
    expect_identity(record.orientation_b, lane);
  }
}

TEST(PairRecords, SphereIncludingRecordsTakeRadiiAndHullIds) {
  std::vector<batches::PairItem<shape::Sphere, shape::ConvexHull>> items(2);
  items[0].shape_a = shape::Sphere{0.5f};
  // Both hull ids need more than 32 bits; cut to the low half they would read 3 and 0.
  items[0].shape_b = shape::ConvexHull{0x2'00000003};
  items[1].shape_a = shape::Sphere{0.25f};
  items[1].shape_b = shape::ConvexHull{0x1'00000000};
  SphereIncludingPairWide<ConvexHullWide> record;
  write_wide(record, items.begin(), items.size());
  EXPECT_EQ(record.shape_a.radius[0], 0.5f);
  EXPECT_EQ(record.shape_a.radius[1], 0.25f);
  EXPECT_EQ(record.shape_a.radius[2], 0.0f);
  EXPECT_EQ(record.shape_b.ids[0], 0x2'00000003u);
  EXPECT_EQ(record.shape_b.ids[1], 0x1'00000000u);
  // Unused hull lanes hold the null id, not zero as sizes do.
  EXPECT_EQ(record.shape_b.ids[2], NULL_SHAPE_ID);
  EXPECT_EQ(record.shape_b.ids[3], NULL_SHAPE_ID);
}

// Within an item the two half heights, the two radii and the margin all differ, for item 0 0.5,
// 0.25, 2, 4 and 0.125, so swapped fields are caught too.
TEST(PairRecords, CapsuleAndCylinderLanesTakeTheirItemsAndZeroPastThem) {
  std::vector<batches::PairItem<shape::Capsule, shape::Cylinder>> items(4);
  for (std::size_t k = 0; k < items.size(); ++k) {
    const float f = static_cast<float>(k + 1);
    items[k].shape_a = shape::Capsule{0.5f * f, 0.25f * f};
    items[k].shape_b = shape::Cylinder{2.0f * f, 4.0f * f};
    items[k].margin = 0.125f * f;
  }
  // Covers every fill from one lane to four, each with a new record. With count 2, lanes 0 and 1
  // have capsule radii 0.25 and 0.5, and lanes 2 and 3 have 0.
  for (std::size_t count = 1; count <= items.size(); ++count) {
    StandardPairWide<CapsuleWide, CylinderWide> record;
    write_wide(record, items.begin(), count);
    for (std::size_t lane = 0; lane < 4; ++lane) {
      const bool taken = lane < count;
      EXPECT_EQ(record.shape_a.half_height[lane], taken ? items[lane].shape_a.half_height : 0.0f) << count << lane;
      EXPECT_EQ(record.shape_a.radius[lane], taken ? items[lane].shape_a.radius : 0.0f) << count << lane;
      EXPECT_EQ(record.shape_b.half_height[lane], taken ? items[lane].shape_b.half_height : 0.0f) << count << lane;
      EXPECT_EQ(record.shape_b.radius[lane], taken ? items[lane].shape_b.radius : 0.0f) << count << lane;
      EXPECT_EQ(record.margin[lane], taken ? items[lane].margin : 0.0f) << count << lane;
    }
  }
}

}  // namespace
