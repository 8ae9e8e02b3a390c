/*
 * Checks the slab through its public calls, comparing ids as exact numbers so that slot reuse and
 * generations are both visible. Inserting takes the head of the free list, removing pushes the
 * slot back with a higher generation, and a reset rebuilds the list in ascending order. The
 * expected ids therefore depend on the order of the calls in each test.
 */
#include "vslab/slab.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using vslab::Slab;

// Builds the expected id apart from the slab's own code; id_of(2, 1) is 0x2'0000'0001.
constexpr std::uint64_t id_of(std::uint64_t generation, std::uint64_t index) {
  return generation << 32 | index;
}

TEST(Slab, WorkedExample) {
  Slab<std::uint64_t, std::string> slab;
  const auto a = slab.insert("a");
  const auto b = slab.insert("b");
  EXPECT_EQ(a, 0x1'0000'0000u);
  EXPECT_EQ(b, 0x1'0000'0001u);
  EXPECT_EQ(slab.remove(a), "a");
  // Slot 0 is reused at generation 2, so `a` goes stale although its index is occupied again.
  const auto c = slab.insert("c");
  EXPECT_EQ(c, 0x2'0000'0000u);
  EXPECT_EQ(slab.get(a), nullptr);
  ASSERT_NE(slab.get(c), nullptr);
  EXPECT_EQ(*slab.get(c), "c");
  EXPECT_EQ(*slab.get(b), "b");
  EXPECT_EQ(slab.len(), 2u);
}

TEST(Slab, RemovingTwiceFindsNothingTheSecondTime) {
  Slab<std::uint64_t, int> slab;
  const auto id = slab.insert(7);
  EXPECT_EQ(slab.remove(id), 7);
  // The slot is vacant by now, so the call returns before it touches the length or the free list.
  EXPECT_EQ(slab.remove(id), std::nullopt);
  EXPECT_EQ(slab.len(), 0u);
}

TEST(Slab, FreeListIsLastInFirstOut) {
  Slab<std::uint64_t, int> slab;
  std::vector<std::uint64_t> ids;
  for (int v = 0; v < 3; ++v) ids.push_back(slab.insert(v));
  for (auto id : ids) ASSERT_TRUE(slab.remove(id));
  // Freeing 0, 1, 2 leaves the list as 2, 1, 0, ending in 3, the slot count.
  EXPECT_EQ(slab.insert(10), id_of(2, 2));
  EXPECT_EQ(slab.insert(11), id_of(2, 1));
  EXPECT_EQ(slab.insert(12), id_of(2, 0));
  // Every slot was reused: the next value needs a new slot, index 3.
  EXPECT_EQ(slab.insert(13), id_of(1, 3));
  EXPECT_EQ(slab.len(), 4u);
}

TEST(Slab, StaleAndForeignIdsFindNothing) {
  Slab<std::uint64_t, int> slab;
  const auto id = slab.insert(1);
  EXPECT_EQ(slab.get(id_of(2, 0)), nullptr);  // wrong generation
  EXPECT_EQ(slab.get(id_of(1, 5)), nullptr);  // index past the slots
  // Generations start at 1, so the raw id 0 does not match this new slot.
  EXPECT_EQ(slab.get_mut(id_of(0, 0)), nullptr);
  EXPECT_EQ(slab.remove(id_of(1, 1)), std::nullopt);
  *slab.get_mut(id) = 5;
  EXPECT_EQ(*slab.get(id), 5);
}

TEST(Slab, IteratesOccupiedSlotsInIndexOrder) {
  Slab<std::uint64_t, int> slab;
  std::vector<std::uint64_t> ids;
  for (int v = 0; v < 4; ++v) ids.push_back(slab.insert(v * 10));
  slab.remove(ids[1]);
  // The binding copies the entry, but its `value` is a reference, so the addition reaches the
  // slab.
  for (auto [id, value] : slab) value += 1;

  std::vector<std::pair<std::uint64_t, int>> seen;
  const auto& view = slab;
  for (auto [id, value] : view) seen.emplace_back(id, value);
  const std::vector<std::pair<std::uint64_t, int>> expected = {
      {id_of(1, 0), 1}, {id_of(1, 2), 21}, {id_of(1, 3), 31}};
  EXPECT_EQ(seen, expected);
}

/// An id type of its own, read back through `.value()`.
class FaceKey {
public:
  // With no conversion to an integer, this type makes the slab read ids through `value()`.
  explicit FaceKey(std::uint64_t raw) : raw_(raw) {}
  std::uint64_t value() const { return raw_; }

private:
  std::uint64_t raw_;
};

TEST(Slab, WorksWithKeyTypesAndMoveOnlyValues) {
  Slab<FaceKey, std::unique_ptr<int>> slab;
  const FaceKey key = slab.insert(std::make_unique<int>(3));
  EXPECT_EQ(key.value(), id_of(1, 0));
  EXPECT_EQ(**slab.get(key), 3);
  auto taken = slab.remove(key);
  ASSERT_TRUE(taken);
  EXPECT_EQ(**taken, 3);
  // A null pointer is still a stored value and occupies the slot.
  EXPECT_EQ(slab.insert(nullptr).value(), id_of(2, 0));
}

TEST(Slab, DroppingTheSlabDropsItsValues) {
  auto counted = std::make_shared<int>(0);
  {
    Slab<std::uint64_t, std::shared_ptr<int>> slab;
    slab.insert(counted);
    slab.insert(counted);
    EXPECT_EQ(counted.use_count(), 3);
  }
  EXPECT_EQ(counted.use_count(), 1);
}

}  // namespace

namespace {

TEST(SlabReset, FreesEverySlotInAscendingOrderWithTheNextGeneration) {
  vslab::Slab<std::uint64_t, int> slab;
  const auto a = slab.insert(1);
  const auto b = slab.insert(2);
  slab.insert(3);
  slab.remove(b);  // slot 1 vacant at generation 2, not in use at the reset

  // Slots 0 and 2 go from generation 1 to 2; vacant slot 1 got its 2 from the removal.
  slab.reset();

  EXPECT_EQ(slab.len(), 0u);
  EXPECT_EQ(slab.get(a), nullptr);
  // Slots are reused 0, 1, 2: used slots one generation on, the vacant one unchanged.
  EXPECT_EQ(slab.insert(10), 0x2'0000'0000u);
  EXPECT_EQ(slab.insert(11), 0x2'0000'0001u);
  EXPECT_EQ(slab.insert(12), 0x2'0000'0002u);
  EXPECT_EQ(slab.insert(13), 0x1'0000'0003u);  // only then does the slab grow
}

}  // namespace
