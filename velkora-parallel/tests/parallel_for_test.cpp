/*
 * Exercises the fork-join layer at two levels: the job tree with an explicit thread budget, and
 * the public loop that takes its budget from the pool. The tree tests run jobs inside the pool,
 * record each leaf as a start and count, and compare the sorted result with the exact split
 * expected. The fault tests make chosen leaves throw and check which fault arrives and that the
 * other leaves still ran. The last group covers coverage of items, the short path for tiny inputs,
 * nesting and zipped inputs.
 */
#include "velkora_parallel/parallel_for.hpp"

#include "tarven_utils/fault.hpp"
#include "tarven_utils/thread_pool.hpp"
#include "velkora_parallel/chunked_slice.hpp"
#include "velkora_parallel/parallel_zip.hpp"
#include "velkora_parallel/slice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <numeric>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using velkora_parallel::ChunkedSliceMut;
using velkora_parallel::ParallelZip;
using velkora_parallel::Slice;
using velkora_parallel::fork_join::parallel_for_job;
using velkora_parallel::pool_impl::GlobalPoolDispatcher;
using velkora_parallel::spliter::ExactChunkSpliter;
using Job = ExactChunkSpliter<Slice<int>>;

struct Leaf {
  std::size_t start;
  std::size_t count;
  // Ordered by start, then count, so the empty leaf (0,0) sorts before (0,1), which shares its
  // start.
  bool operator<(const Leaf& o) const { return std::pair(start, count) < std::pair(o.start, o.count); }
  bool operator==(const Leaf&) const = default;
  friend void PrintTo(const Leaf& l, std::ostream* os) { *os << "(" << l.start << "," << l.count << ")"; }
};

/// Runs `body(leaf_slice, start)` for every leaf of n items under budget t, on the
/// shared pool, as the callers of the layer do.
template <class Body>
void run_tree(std::size_t n, std::size_t t, const Body& body) {
  // Lives on this frame while the leaves point into it; the pool call has to finish before the
  // vector goes away.
  std::vector<int> items(n);
  std::iota(items.begin(), items.end(), 0);
  const int* base = items.data();
  tarven_utils::thread_pool::native::thread_pool().install([&] {
    parallel_for_job(GlobalPoolDispatcher{}, Job{Slice<int>(std::span<const int>(items)), t}, [&](Job&& leaf) {
      // A leaf does not carry its position, so the start is recovered as the distance of its first
      // item from the base of the whole array.
      body(leaf.value, static_cast<std::size_t>(leaf.value.items().data() - base));
    });
  });
}

std::vector<Leaf> leaves_of(std::size_t n, std::size_t t) {
  std::mutex mutex;
  std::vector<Leaf> leaves;
  run_tree(n, t, [&](const Slice<int>& leaf, std::size_t start) {
    // Leaves may report from several workers at once, and the vector is shared.
    std::lock_guard lock(mutex);
    leaves.push_back({start, leaf.len()});
  });
  // Arrival order depends on scheduling; sorting makes the result comparable.
  std::sort(leaves.begin(), leaves.end());
  return leaves;
}

// --- the split rule ---

struct SplitCase {
  std::size_t n;
  std::size_t t;
  std::vector<Leaf> leaves;
  friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << "n=" << c.n << " t=" << c.t; }
};

class ExactChunkSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ExactChunkSplit, LeavesOfTheTree) {
  EXPECT_EQ(leaves_of(GetParam().n, GetParam().t), GetParam().leaves);
}

// The left half gets half the budget, rounded down, and a proportional share of the items, also
// rounded down. For 7 items and budget 4, the left takes 7·2/4 = 3 items and the right 4, each
// with budget 2; the 3 then divide into 1 and 2, the 4 into 2 and 2. For 2 items and budget 3, the
// left share is 2·1/3 = 0, hence the empty leaf.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExactChunkSplit,
    ::testing::Values(
        SplitCase{10, 8, {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 1}, {6, 1}, {7, 1}, {8, 2}}},
        SplitCase{100,
                  12,
                  {{0, 8}, {8, 8}, {16, 9}, {25, 8}, {33, 8}, {41, 9}, {50, 8}, {58, 8}, {66, 9}, {75, 8}, {83, 8},
                   {91, 9}}},
        SplitCase{7, 4, {{0, 1}, {1, 2}, {3, 2}, {5, 2}}},
        SplitCase{2, 3, {{0, 0}, {0, 1}, {1, 1}}},  // the left half of the first split is empty
        SplitCase{10, 1, {{0, 10}}},
        SplitCase{1, 8, {{0, 1}}},
        SplitCase{0, 8, {{0, 0}}}));

TEST(ExactChunkSplit, HalvesAndBudgets) {
  std::vector<int> items(7);
  auto split = Job{Slice<int>(std::span<const int>(items)), 5}.split();
  // Index 1 is the pair of halves; index 0 would mean the job came back whole. The check must stop
  // the test, since reading the pair would throw otherwise.
  ASSERT_EQ(split.index(), 1u);
  const auto& [left, right] = std::get<1>(split);
  EXPECT_EQ(left.value.len(), 2u);  // ⌊7·2/5⌋
  EXPECT_EQ(left.thread_budget, 2u);
  EXPECT_EQ(right.value.len(), 5u);
  // The odd unit of budget goes to the right: 5 divides into 2 and 3, so no thread is lost.
  EXPECT_EQ(right.thread_budget, 3u);
}

struct WholeCase {
  std::size_t n;
  std::size_t t;
};

TEST(ParallelForJob, SmallBudgetOrJobRunsBodyOnceInPlace) {
  for (const WholeCase c : {WholeCase{10, 1}, WholeCase{1, 8}, WholeCase{0, 4}}) {
    SCOPED_TRACE(testing::Message() << "n=" << c.n << " t=" << c.t);
    std::vector<int> items(c.n);
    std::vector<std::size_t> seen;
    std::thread::id caller;
    std::thread::id body_thread;
    tarven_utils::thread_pool::native::thread_pool().install([&] {
      // Taken inside the pool call, since the job must stay on the thread that starts the tree,
      // which need not be the test's own.
      caller = std::this_thread::get_id();
      parallel_for_job(GlobalPoolDispatcher{}, Job{Slice<int>(std::span<const int>(items)), c.t}, [&](Job&& leaf) {
        // No lock is needed as long as the body runs once on the starting thread, which is what
        // the checks below establish.
        seen.push_back(leaf.value.len());
        body_thread = std::this_thread::get_id();
      });
    });
    // The braces build a list with the single element n, so this also checks that the body was
    // called exactly once, even for zero items.
    EXPECT_EQ(seen, std::vector<std::size_t>{c.n});
    EXPECT_EQ(body_thread, caller);
  }
}

// --- faults ---

struct FaultCase {
  const char* name;
  std::set<std::size_t> failing;  // leaves (of 8, one item each) whose body faults
  // The lowest index in the failing set, whichever leaf happens to fail first in time.
  std::size_t raised;
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class ParallelForFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ParallelForFaults, LeftmostFaultIsRaisedAfterAllLeavesRan) {
  const FaultCase& c = GetParam();
  std::atomic<int> finished[8] = {};
  try {
    run_tree(8, 8, [&](const Slice<int>&, std::size_t start) {
      // Faulting comes before the mark, so a failing leaf stays 0 and a leaf that completed shows
      // 1.
      if (c.failing.contains(start)) tarven_utils::fault("leaf " + std::to_string(start));
      finished[start] = 1;
    });
    FAIL() << "no fault raised";
  } catch (const tarven_utils::Fault& f) {
    EXPECT_EQ(f.message(), "leaf " + std::to_string(c.raised));
  }
  // A fault must not cancel its siblings: with leaves 2 and 5 failing, the other six still have to
  // be marked.
  for (std::size_t leaf = 0; leaf < 8; ++leaf) EXPECT_EQ(finished[leaf].load(), c.failing.contains(leaf) ? 0 : 1);
}

// Eight items under budget 8 give one item per leaf, with leaves 0–3 left of the root and 4–7
// right. The sets therefore place faults on both sides of the root, on one side only, and within
// the lowest pair.
INSTANTIATE_TEST_SUITE_P(Cases, ParallelForFaults,
                         ::testing::Values(FaultCase{"BothHalvesOfTheRoot", {2, 5}, 2},
                                           FaultCase{"OnlyRightOfTheRoot", {6}, 6},
                                           FaultCase{"OnlyRightOfAPair", {1}, 1},
                                           FaultCase{"LeftPairWins", {0, 1}, 0},
                                           FaultCase{"AllLeaves", {0, 1, 2, 3, 4, 5, 6, 7}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A standard exception must keep its own type on the way out, not turn into the library's fault
// type.
TEST(ParallelFor, ExceptionReachesOutsideCallerAsItself) {
  std::vector<int> items(64);
  EXPECT_THROW(velkora_parallel::parallel_for(Slice<int>(std::span<const int>(items)),
                                              [](Slice<int>) { throw std::out_of_range("x"); }),
               std::out_of_range);
}

// --- the entry ---

TEST(ParallelFor, OneLeafPerWorkerCoveringEveryItemOnce) {
  auto& pool = tarven_utils::thread_pool::native::thread_pool();
  std::vector<int> visits(1000, 0);  // at least one item per worker: the budget gives one leaf each
  std::atomic<std::size_t> leaves{0};
  std::atomic<bool> all_on_workers{true};
  velkora_parallel::parallel_for(velkora_parallel::SliceMut<int>(std::span<int>(visits)),
                                 [&](velkora_parallel::SliceMut<int> piece) {
                                   ++leaves;
                                   if (!pool.is_current_thread_worker()) all_on_workers = false;
                                   // Plain increments suffice because the pieces do not overlap.
                                   for (int& v : piece) ++v;
                                 });
  EXPECT_EQ(leaves.load(), pool.num_threads());
  EXPECT_TRUE(all_on_workers);
  // Counting the ones catches a skipped item (0) as well as a repeated one (2).
  EXPECT_EQ(std::count(visits.begin(), visits.end(), 1), 1000);
}

TEST(ParallelFor, FewerThanTwoItemsRunOnTheCallingThread) {
  auto& pool = tarven_utils::thread_pool::native::thread_pool();
  for (const std::size_t n : {0u, 1u}) {
    SCOPED_TRACE(testing::Message() << "n=" << n);
    std::vector<int> items(n, 1);
    std::vector<std::size_t> seen;
    std::thread::id body_thread;
    // Starts as true so that a body that never ran would fail the check below.
    bool on_worker = true;
    velkora_parallel::parallel_for(Slice<int>(std::span<const int>(items)), [&](Slice<int> piece) {
      seen.push_back(piece.len());
      body_thread = std::this_thread::get_id();
      on_worker = pool.is_current_thread_worker();
    });
    EXPECT_EQ(seen, std::vector<std::size_t>{n});
    EXPECT_EQ(body_thread, std::this_thread::get_id());
    EXPECT_FALSE(on_worker);
  }
  std::vector<int> one(1);
  // The direct path bypasses the join that carries payloads, so its exception is checked
  // separately.
  EXPECT_THROW(velkora_parallel::parallel_for(Slice<int>(std::span<const int>(one)),
                                              [](Slice<int>) { throw std::out_of_range("x"); }),
               std::out_of_range);
}

TEST(ParallelFor, NestedLoopFromABodyCompletes) {
  std::vector<int> rows(16);
  std::vector<int> columns(100, 1);
  std::atomic<long> total{0};
  velkora_parallel::parallel_for(Slice<int>(std::span<const int>(rows)), [&](Slice<int> outer) {
    for (std::size_t r = 0; r < outer.len(); ++r) {
      // The outer body may already be on a worker, so the inner loop must make progress without
      // waiting for a free one.
      velkora_parallel::parallel_for(Slice<int>(std::span<const int>(columns)), [&](Slice<int> inner) {
        total += std::accumulate(inner.begin(), inner.end(), 0L);
      });
    }
  });
  // 16 rows times 100 columns of ones.
  EXPECT_EQ(total.load(), 1600);
}

TEST(ParallelFor, ZipOfChunkedRowsAndValuesWalksEachLeafInOrder) {
  constexpr std::size_t kWorlds = 37;
  constexpr std::size_t kRow = 3;
  std::vector<float> rows(kWorlds * kRow, 0.0f);
  std::vector<int> ids(kWorlds);
  std::iota(ids.begin(), ids.end(), 0);
  using Zip = ParallelZip<ChunkedSliceMut<float>, Slice<int>>;
  velkora_parallel::parallel_for(
      Zip(ChunkedSliceMut<float>(std::span<float>(rows), kRow), Slice<int>(std::span<const int>(ids))),
      [](Zip leaf) {
        // One below the smallest id, so a leaf starting at item 0 passes the strict comparison.
        int previous = -1;
        for (std::size_t i = 0; i < leaf.len(); ++i) {
          auto [row, id] = leaf[i];
          if (id <= previous) tarven_utils::fault("out of order");
          previous = id;
          // The row is a view into the shared array, so these writes outlive the leaf.
          for (float& x : row) x = static_cast<float>(id);
        }
      });
  for (std::size_t w = 0; w < kWorlds; ++w) {
    // Row w holding w shows that rows and ids were split at the same index throughout; a mismatch
    // would write another row's id.
    for (std::size_t k = 0; k < kRow; ++k) EXPECT_EQ(rows[w * kRow + k], static_cast<float>(w));
  }
}

}  // namespace
