/*
 * Pins down how a flat span is viewed as equal-sized chunks: which sizes are refused, how chunks
 * are counted and split, and that the writable view changes the underlying data. Both views must
 * also satisfy the splitting concept, checked at compile time. The helper copies the chunks into
 * nested vectors so that whole walks can be compared at once.
 */
#include "velkora_parallel/chunked_slice.hpp"

#include "tarven_utils/fault.hpp"
#include "velkora_parallel/traits.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

using velkora_parallel::ChunkedSlice;
using velkora_parallel::ChunkedSliceMut;

static_assert(velkora_parallel::traits::SplitAt<ChunkedSlice<int>>);
static_assert(velkora_parallel::traits::SplitAt<ChunkedSliceMut<int>>);

std::vector<std::vector<int>> walk(const ChunkedSlice<int>& slice) {
  std::vector<std::vector<int>> chunks;
  for (auto chunk : slice.chunks()) chunks.emplace_back(chunk.begin(), chunk.end());
  return chunks;
}

TEST(ChunkedSlice, CreationChecksChunkSizeAndLength) {
  struct Case {
    std::size_t length;
    std::size_t chunk;
    const char* message;
  };
  // The 0/0 case expects the chunk-size message, so that check has to come before the divisibility
  // one.
  for (const Case c : {Case{5, 0, "assertion failed: chunk_size > 0"}, Case{0, 0, "assertion failed: chunk_size > 0"},
                       Case{10, 3, "data length 10 is not divisible by chunk size 3"},
                       Case{1, 2, "data length 1 is not divisible by chunk size 2"}}) {
    std::vector<int> data(c.length);
    try {
      ChunkedSlice<int>(std::span<const int>(data), c.chunk);
      // Reached only when the constructor accepted the bad pair.
      ADD_FAILURE() << "no fault for " << c.length << "/" << c.chunk;
    } catch (const tarven_utils::Fault& f) {
      EXPECT_EQ(f.message(), c.message);
    }
  }
}

TEST(ChunkedSlice, CountsWalksAndSplitsWholeChunks) {
  std::vector<int> data(6);
  std::iota(data.begin(), data.end(), 0);
  const ChunkedSlice<int> slice(std::span<const int>(data), 2);
  EXPECT_EQ(slice.len(), 3u);
  EXPECT_EQ(walk(slice), (std::vector<std::vector<int>>{{0, 1}, {2, 3}, {4, 5}}));

  // The split index counts chunks, not elements: 1 puts two ints on the left and four on the
  // right.
  const auto [left, right] = slice.split_at(1);
  EXPECT_EQ(walk(left), (std::vector<std::vector<int>>{{0, 1}}));
  EXPECT_EQ(walk(right), (std::vector<std::vector<int>>{{2, 3}, {4, 5}}));
  EXPECT_EQ(right.chunk_size(), 2u);

  const auto [none, all] = slice.split_at(0);
  EXPECT_EQ(none.len(), 0u);
  EXPECT_EQ(all.len(), 3u);
  EXPECT_EQ(ChunkedSlice<int>(std::span<const int>(), 4).len(), 0u);
}

TEST(ChunkedSliceMut, WritesThroughItsChunks) {
  std::vector<int> data(6, 0);
  const ChunkedSliceMut<int> slice(std::span<int>(data), 3);
  int world = 0;
  // Skipping one chunk of three leaves indices 3 to 5, which receive 1, 2 and 3.
  for (auto chunk : slice.split_at(1).second.chunks()) {
    for (int& x : chunk) x = ++world;
  }
  EXPECT_EQ(data, (std::vector<int>{0, 0, 0, 1, 2, 3}));
}

}  // namespace
