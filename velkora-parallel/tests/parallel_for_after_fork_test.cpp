// The fork-join layer on the pool of a process forked after its parent's pool ran
// (threads of the pool's own, not oneTBB's): the same leaves and the same fault as on
// the parent's oneTBB pool, also with several callers at once.

#include "tarven_testing/forked_child.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/thread_pool.hpp"
#include "velkora_parallel/exact_chunk_spliter.hpp"
#include "velkora_parallel/fork_join.hpp"
#include "velkora_parallel/global_pool_dispatcher.hpp"
#include "velkora_parallel/parallel_for.hpp"
#include "velkora_parallel/slice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace parallel_for_after_fork_test {
namespace {

using velkora_parallel::Slice;
using velkora_parallel::SliceMut;
using Job = velkora_parallel::spliter::ExactChunkSpliter<Slice<int>>;

/// The sorted (start, count) of every leaf of n items under budget t, then, for
/// leaves of one item under budget 8 of which those in `failing` fault, the fault
/// that reached the caller and the leaves that finished; as one line of text.
std::string tree_of(std::size_t n, std::size_t t, const std::set<std::size_t>& failing) {
  std::vector<int> items(n);
  const int* base = items.data();
  std::mutex mutex;
  std::vector<std::pair<std::size_t, std::size_t>> leaves;
  std::atomic<std::size_t> finished{0};
  std::string raised = "none";
  try {
    tarven_utils::thread_pool::native::thread_pool().install([&] {
      velkora_parallel::fork_join::parallel_for_job(
          velkora_parallel::pool_impl::GlobalPoolDispatcher{}, Job{Slice<int>(std::span<const int>(items)), t},
          [&](Job&& leaf) {
            const auto start = static_cast<std::size_t>(leaf.value.items().data() - base);
            {
              std::lock_guard lock(mutex);
              leaves.emplace_back(start, leaf.value.len());
            }
            if (failing.contains(start)) tarven_utils::fault("leaf " + std::to_string(start));
            ++finished;
          });
    });
  } catch (const tarven_utils::Fault& f) {
    raised = f.message();
  }
  std::sort(leaves.begin(), leaves.end());
  std::string text;
  for (const auto& [start, count] : leaves) text += "(" + std::to_string(start) + "," + std::to_string(count) + ")";
  return text + " raised " + raised + " finished " + std::to_string(finished.load());
}

/// Trees of the split rule's cases, and of fault cases of the fault tests.
std::vector<std::string> trees() {
  std::vector<std::string> all;
  const std::pair<std::size_t, std::size_t> splits[] = {{10, 8}, {100, 12}, {7, 4}, {2, 3}, {10, 1}, {1, 8}, {0, 8}};
  for (const auto& [n, t] : splits) all.push_back(tree_of(n, t, {}));
  const std::set<std::size_t> faults[] = {{2, 5}, {6}, {1}, {0, 1}, {0, 1, 2, 3, 4, 5, 6, 7}};
  for (const auto& failing : faults) all.push_back(tree_of(8, 8, failing));
  return all;
}

/// Empty when `parallel_for` gives one leaf per worker over 1000 items, all on workers.
std::string one_leaf_per_worker() {
  auto& pool = tarven_utils::thread_pool::native::thread_pool();
  std::vector<int> visits(1000, 0);
  std::atomic<std::size_t> leaves{0};
  std::atomic<bool> all_on_workers{true};
  velkora_parallel::parallel_for(SliceMut<int>(std::span<int>(visits)), [&](SliceMut<int> piece) {
    ++leaves;
    if (!pool.is_current_thread_worker()) all_on_workers = false;
    for (int& v : piece) ++v;
  });
  if (leaves.load() != pool.num_threads()) return std::to_string(leaves.load()) + " leaves";
  if (!all_on_workers) return "a leaf ran outside the pool";
  if (std::count(visits.begin(), visits.end(), 1) != 1000) return "an item was missed or visited twice";
  return {};
}

/// Empty when four outside threads, each running nested loops at once, all see
/// every item counted.
std::string concurrent_nested_loops() {
  constexpr std::size_t kCallers = 4;
  constexpr long kRounds = 50;
  std::vector<int> rows(16);
  std::vector<int> columns(100, 1);
  std::atomic<long> totals[kCallers] = {};
  std::vector<std::thread> callers;
  for (std::size_t c = 0; c < kCallers; ++c) {
    callers.emplace_back([&, c] {
      for (long round = 0; round < kRounds; ++round) {
        velkora_parallel::parallel_for(Slice<int>(std::span<const int>(rows)), [&](Slice<int> outer) {
          for (std::size_t r = 0; r < outer.len(); ++r) {
            velkora_parallel::parallel_for(Slice<int>(std::span<const int>(columns)), [&](Slice<int> inner) {
              totals[c] += std::accumulate(inner.begin(), inner.end(), 0L);
            });
          }
        });
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  for (const auto& total : totals) {
    if (total.load() != kRounds * 1600) return "a caller counted " + std::to_string(total.load());
  }
  return {};
}

TEST(ParallelForAfterFork, SameLeavesAndFaultsAsOnTheParentsPool) {
  if (const char* why = fork_beside_threads_unsound()) GTEST_SKIP() << why;
  const std::vector<std::string> on_parent = trees();
  ASSERT_EQ(one_leaf_per_worker(), "");
  EXPECT_EQ(in_forked_child([&] {
              if (std::string wrong = one_leaf_per_worker(); !wrong.empty()) return wrong;
              const std::vector<std::string> on_child = trees();
              for (std::size_t i = 0; i < on_parent.size(); ++i) {
                if (on_child[i] != on_parent[i]) return on_child[i] + " instead of " + on_parent[i];
              }
              return concurrent_nested_loops();
            }),
            "");
  EXPECT_EQ(trees(), on_parent);
}

}  // namespace
}  // namespace parallel_for_after_fork_test
