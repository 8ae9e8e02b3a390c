/*
 * Drives SlabAllocator through allocation, reuse and faults, with slabs small enough to follow by
 * hand. A slice names a slab, an offset and a count, the last two in elements and not bytes.
 * Layouts do not share slabs, and a request above the large threshold gets a slab to itself.
 */
#include <gtest/gtest.h>

#include "app_framework/mesh/slab_allocator.hpp"
#include "tarven_utils/fault.hpp"

namespace {

using namespace app_framework::mesh;

const ElementLayout positions_only{ElementLayout::Kind::Vertex, MeshVertexLayoutKey{1}};  // 12-byte vertices
const ElementLayout index16{ElementLayout::Kind::Index16, {}};

TEST(MeshSlabAllocator, MeshesOfOneLayoutShareASlabAndFreedRangesMergeForReuse) {
  SlabAllocator allocator({1200, 600});  // 100 vertices per slab; 50 vertices are large
  const SlabSlice a = allocator.allocate(positions_only, 30);
  const SlabSlice b = allocator.allocate(positions_only, 30);
  const SlabSlice c = allocator.allocate(positions_only, 30);
  EXPECT_EQ(a, (SlabSlice{0, 0, 30}));
  EXPECT_EQ(b, (SlabSlice{0, 30, 30}));
  EXPECT_EQ(c, (SlabSlice{0, 60, 30}));
  EXPECT_EQ(allocator.take_new_slabs(), std::vector<SlabId>{0});
  const SlabSlice indices = allocator.allocate(index16, 30);
  EXPECT_EQ(indices.slab, 1u) << "indices have slabs of their own";
  EXPECT_EQ(allocator.allocate(positions_only, 20).slab, 2u) << "10 left in slab 0: a new slab";
  allocator.free(a);
  allocator.free(b);
  EXPECT_EQ(allocator.allocate(positions_only, 50).slab, 0u) << "a and b merged into 60 free vertices";
  // Two ranges are left: 10 of the merged 60 vertices, and the 10 at the end of the slab that were
  // never handed out.
  EXPECT_EQ(allocator.slab(0)->free.size(), 2u);
}

TEST(MeshSlabAllocator, ALargeMeshHasASlabOfItsOwnThatGoesWithIt) {
  SlabAllocator allocator({1200, 600});
  // 51 × 12 = 612 bytes is above the threshold of 600; 50 vertices, exactly 600 bytes, still go
  // into a shared slab.
  const SlabSlice large = allocator.allocate(positions_only, 51);
  EXPECT_EQ(large, (SlabSlice{0, 0, 51}));
  EXPECT_TRUE(allocator.slab(0)->large);
  EXPECT_EQ(allocator.slab(0)->capacity, 51u);
  EXPECT_EQ(allocator.allocate(positions_only, 1).slab, 1u) << "never shared";
  allocator.free(large);
  EXPECT_EQ(allocator.slab(0), nullptr);
  EXPECT_EQ(allocator.take_freed_slabs(), std::vector<SlabId>{0});
}

TEST(MeshSlabAllocator, FreeingARangeTwiceOrOneNeverAllocatedFaults) {
  SlabAllocator allocator({1200, 600});
  const SlabSlice a = allocator.allocate(positions_only, 10);
  allocator.free(a);
  EXPECT_THROW(allocator.free(a), tarven_utils::Fault);
  // Slab 7 never existed. Like the second free above and the empty allocation below, this faults
  // instead of being ignored.
  EXPECT_THROW(allocator.free(SlabSlice{7, 0, 1}), tarven_utils::Fault);
  EXPECT_THROW(allocator.allocate(positions_only, 0), tarven_utils::Fault);
  // An ordinary slab outlives its last slice, unlike a large one, so slab 0 is filled again from
  // offset 0.
  EXPECT_EQ(allocator.allocate(positions_only, 50), (SlabSlice{0, 0, 50})) << "the slab is whole again";
}

}  // namespace
