#include <cstdint>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tarven_utils/mem/append_array.hpp"

namespace {

using tarven_utils::mem::AppendArray;
using ::testing::ElementsAre;

// A writer asks room for a bound, writes fewer and counts in what it wrote; the
// room past the count is not part of the array, and growth keeps what was there.
TEST(AppendArray, RoomCountsInOnlyWhatIsWritten) {
  AppendArray<std::uint64_t> array;
  std::uint64_t* room = array.room(3);
  room[0] = 7;
  room[1] = 8;
  array.add_written(2);
  room = array.room(100);
  EXPECT_EQ(room, array.data() + 2);
  room[0] = 9;
  array.add_written(1);
  EXPECT_THAT(array, ElementsAre(7u, 8u, 9u));
  array.truncate(1);
  EXPECT_THAT(array, ElementsAre(7u));
  for (std::uint64_t k = 0; k < 1000; ++k) array.push_back(k);
  EXPECT_EQ(array.size(), 1001u);
  EXPECT_EQ(array[1000], 999u);
  const std::uint64_t* const storage = array.data();
  array.clear();
  EXPECT_TRUE(array.empty());
  array.room(1001);
  EXPECT_EQ(array.data(), storage);  // cleared, the storage kept
}

TEST(AppendArray, CopiesAndMovesTheirElements) {
  AppendArray<float> array;
  array.push_back(1.0f);
  array.push_back(2.0f);
  AppendArray<float> copy = array;
  EXPECT_EQ(copy, array);
  copy.push_back(3.0f);
  EXPECT_THAT(array, ElementsAre(1.0f, 2.0f));
  AppendArray<float> moved = std::move(copy);
  EXPECT_THAT(moved, ElementsAre(1.0f, 2.0f, 3.0f));
  EXPECT_TRUE(copy.empty());  // a moved-from array is empty
  moved = array;
  EXPECT_EQ(moved, array);
}

}  // namespace
