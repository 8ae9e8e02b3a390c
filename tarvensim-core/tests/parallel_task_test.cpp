/*
 * Checks how a run of islands is divided into tasks by cost. Costs are given as running sums, so a
 * task needs only its range of islands and the sum consumed before it to know its own cost. A
 * split either hands the task back whole or gives two adjacent pieces, cut at an island boundary.
 */
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"
#include "tarvensim_core/algorithm/impulse_method/parallel/parallel_task.hpp"

namespace {

using tarvensim_core::algorithm::impulse_method::IslandedDynamicSystem;
using tarvensim_core::algorithm::impulse_method::IslandPartition;
using tarvensim_core::algorithm::impulse_method::ParallelTask;

// Entry i of the prefix is the cost of islands 0 to i together. The partitions are default ones,
// as only their number matters here, and they are sized before the prefix is moved from.
IslandedDynamicSystem with_prefix(std::vector<double> prefix) {
  IslandedDynamicSystem system;
  system.partitions.assign(prefix.size(), IslandPartition{});
  system.prefix_cost_sums = std::move(prefix);
  return system;
}

/// The island counts of the two halves, or {len, 0} when the task stays whole.
std::pair<std::uint64_t, std::uint64_t> split_sizes(ParallelTask task) {
  // Splitting consumes the task; the result holds either the whole task or, as alternative 1, the
  // pair of halves.
  auto result = std::move(task).split();
  if (auto* whole = std::get_if<ParallelTask>(&result)) return {whole->len(), 0};
  const auto& [left, right] = std::get<1>(result);
  return {left.len(), right.len()};
}

TEST(ParallelTaskTest, SplitsAtTheBoundaryNearestHalfTheCost) {
  struct Case {
    std::vector<double> prefix;
    std::pair<std::uint64_t, std::uint64_t> sizes;
  };
  // In the last case the boundaries after islands 1 and 2 both lie 5000 from the half, and the cut
  // expected is after 2, so the first found is not the lowest index.
  const Case cases[] = {
      {{20000.0}, {1, 0}},                                         // one island: whole
      {{1000.0, 4999.0}, {2, 0}},                                  // below 5000: whole
      {{2500.0, 5000.0}, {1, 1}},                                  // exactly 5000, two islands: between them
      {{100.0, 200.0, 5000.0, 6000.0}, {3, 1}},                    // |5000 − 3000| beats |200 − 3000|
      {{1000.0, 2000.0, 3000.0, 4000.0, 5000.0, 6000.0}, {3, 3}},  // a boundary at exactly half
      {{0.0, 0.0, 10000.0}, {2, 1}},                               // ties keep the first found
  };
  for (const Case& c : cases) {
    IslandedDynamicSystem system = with_prefix(c.prefix);
    EXPECT_EQ(split_sizes(ParallelTask(system)), c.sizes) << c.prefix.back();
  }
}

TEST(ParallelTaskTest, PiecesKeepTheCostConsumedBeforeThem) {
  IslandedDynamicSystem system = with_prefix({1000.0, 2000.0, 3000.0, 4000.0, 5000.0, 6000.0});
  auto [left, right] = ParallelTask(system).split_at(2);
  EXPECT_EQ(left.first_island(), 0u);
  EXPECT_EQ(left.minus_cost(), 0.0);
  EXPECT_EQ(left.cost(), 2000.0);
  EXPECT_EQ(right.first_island(), 2u);
  // The right piece's last running sum is still 6000; less the 2000 before it, its cost is 4000.
  EXPECT_EQ(right.minus_cost(), 2000.0);
  EXPECT_EQ(right.cost(), 4000.0);
  // 4000 left over: not split further.
  EXPECT_EQ(split_sizes(std::move(right)), (std::pair<std::uint64_t, std::uint64_t>{4, 0}));
  // A cut at the very end is allowed and leaves an empty right piece; one past it faults.
  auto [all, none] = ParallelTask(system).split_at(6);
  EXPECT_EQ(all.len(), 6u);
  EXPECT_EQ(none.len(), 0u);
  EXPECT_EQ(fault_message([&] { ParallelTask(system).split_at(7); }), "mid > len");
}

TEST(ParallelTaskTest, PrefixSumsMustBeFilled) {
  IslandedDynamicSystem empty = with_prefix({});
  // The braces matter: `ParallelTask(empty);` would declare a new variable named empty instead of
  // building a task from the system.
  EXPECT_EQ(fault_message([&] { ParallelTask{empty}; }), "assertion failed: !prefix_cost_sums.is_empty()");
  IslandedDynamicSystem negative = with_prefix({-1.0});
  // A fresh task has consumed 0, so a first sum of −1 falls below it.
  EXPECT_EQ(fault_message([&] { ParallelTask{negative}; }), "assertion failed: prefix_cost_sums[0] >= minus_cost");
}

}  // namespace
