/*
 * Checks ParallelZip on two points: parts of unequal length raise a fault at construction, and a
 * split cuts every part at one item index. The tests mix plain and chunked slices, so length here
 * counts items, and an item of a chunked slice is a whole chunk.
 */
#include "velkora_parallel/parallel_zip.hpp"

#include "tarven_utils/fault.hpp"
#include "velkora_parallel/chunked_slice.hpp"
#include "velkora_parallel/slice.hpp"
#include "velkora_parallel/traits.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using velkora_parallel::ChunkedSlice;
using velkora_parallel::ParallelZip;
using velkora_parallel::Slice;
using velkora_parallel::SliceMut;

TEST(ParallelZip, InconsistentLengthFaults) {
  std::vector<int> three(3);
  std::vector<int> four(4);
  std::vector<int> six(6);
  const auto s3 = Slice<int>(std::span<const int>(three));
  const auto s4 = Slice<int>(std::span<const int>(four));
  // Six elements in chunks of 2 make three items, so this matches s3 but not s4.
  const auto c3 = ChunkedSlice<int>(std::span<const int>(six), 2);
  EXPECT_NO_THROW(ParallelZip(s3, c3));
  // The unary plus turns each captureless lambda into a function pointer, which gives the braced
  // list a single element type to deduce.
  for (auto make : {+[](Slice<int> a, Slice<int> b, ChunkedSlice<int>) { ParallelZip(a, b); },
                    +[](Slice<int> a, Slice<int> b, ChunkedSlice<int> c) { ParallelZip(a, c, b); }}) {
    try {
      make(s3, s4, c3);
      ADD_FAILURE() << "no fault";
    } catch (const tarven_utils::Fault& f) {
      EXPECT_EQ(f.message(), "ParallelZip: inconsistent length");
    }
  }
}

TEST(ParallelZip, SplitsEveryPartAtTheSameItem) {
  std::vector<int> values{10, 11, 12, 13};
  std::vector<int> rows{0, 0, 1, 1, 2, 2, 3, 3};
  std::vector<double> out(4, 0.0);
  using Zip = ParallelZip<Slice<int>, ChunkedSlice<int>, SliceMut<double>>;
  static_assert(velkora_parallel::traits::SplitAt<Zip>);
  Zip zip(Slice<int>(std::span<const int>(values)), ChunkedSlice<int>(std::span<const int>(rows), 2),
          SliceMut<double>(std::span<double>(out)));
  EXPECT_EQ(zip.len(), 4u);

  // For rows, item 3 starts at element 3 * 2 = 6, so the right half holds 13, the pair {3, 3} and
  // out[3].
  auto [left, right] = std::move(zip).split_at(3);
  EXPECT_EQ(left.len(), 3u);
  ASSERT_EQ(right.len(), 1u);
  const auto [value, row, slot] = right[0];
  EXPECT_EQ(value, 13);
  EXPECT_EQ(row[0], 3);
  EXPECT_EQ(row[1], 3);
  // The write lands in out itself, because const on the bindings does not reach through to what
  // slot refers to.
  slot = 1.5;
  EXPECT_EQ(out[3], 1.5);
  EXPECT_EQ(left.get<1>().len(), 3u);
  EXPECT_EQ(std::get<0>(left[2]), 12);
}

}  // namespace
