#include "velkora_parallel/homed_rounds.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

using velkora_parallel::HomedRounds;

/// (round, item) of each task a single thread takes, finishing each before the next.
using Order = std::vector<std::pair<std::uint32_t, std::size_t>>;

Order order_taken(HomedRounds& rounds, std::optional<std::size_t> home) {
  Order order;
  while (std::optional<HomedRounds::Task> task = rounds.next(home)) {
    order.emplace_back(task->round, task->item);
    EXPECT_FALSE(rounds.finish(*task));
  }
  return order;
}

struct OrderCase {
  const char* name;
  std::size_t items;
  std::size_t homes;
  std::optional<std::size_t> home;
  Order order;
};

TEST(HomedRounds, AWorkerTakesItsHomeRoundByRoundAndTheHomeFurthestBehindBetween) {
  const OrderCase cases[] = {
      // Home 0 holds items 0–1, home 1 items 2–4. Home 0 does not begin round 1 before
      // home 1 handed out round 0: its worker takes items 2–4 first.
      {"home 0", 5, 2, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {"home 1", 5, 2, 1, {{0, 2}, {0, 3}, {0, 4}, {0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 0}, {1, 1}}},
      // The home index is taken modulo the homes.
      {"home 3 of 2", 5, 2, 3, {{0, 2}, {0, 3}, {0, 4}, {0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 0}, {1, 1}}},
      // A thread of no home always takes from the home furthest behind.
      {"no home", 4, 2, std::nullopt, {{0, 0}, {0, 2}, {0, 1}, {0, 3}, {1, 0}, {1, 2}, {1, 1}, {1, 3}}},
      {"one home", 3, 1, 0, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    HomedRounds rounds(c.items, 2, c.homes);
    EXPECT_EQ(order_taken(rounds, c.home), c.order);
    EXPECT_EQ(rounds.rounds_done(), 2u);
  }
}

TEST(HomedRounds, AStoppedRunEndsWithTheRoundsUnderWayInEveryHome) {
  HomedRounds rounds(4, 5, 2);
  std::optional<HomedRounds::Task> first = rounds.next(0);
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(rounds.finish(*first));
  rounds.stop();
  // Round 0 has begun: every home finishes it, and none begins round 1.
  EXPECT_EQ(order_taken(rounds, 0), (Order{{0, 1}, {0, 2}, {0, 3}}));
  EXPECT_EQ(rounds.rounds_done(), 1u);
}

TEST(HomedRounds, AnItemsNextRoundHandedOutWhileItRunsGoesToItsWorker) {
  HomedRounds rounds(2, 2, 1);
  std::optional<HomedRounds::Task> held = rounds.next(0);
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(held->item, 0u);
  // Another worker takes item 1, then item 1's next round: item 0's is handed out to
  // its holder, which has not finished round 0.
  EXPECT_EQ(order_taken(rounds, 0), (Order{{0, 1}, {1, 1}}));
  ASSERT_TRUE(rounds.finish(*held));
  EXPECT_EQ(held->round, 1u);
  EXPECT_FALSE(rounds.finish(*held));
  EXPECT_EQ(rounds.next(0), std::nullopt);
}

TEST(HomedRounds, WorkersTakeEveryItemsRoundsInOrderOneWorkerAtATime) {
  constexpr std::size_t kItems = 37;
  constexpr std::uint32_t kRounds = 200;
  constexpr std::size_t kWorkers = 8;
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped);
    HomedRounds rounds(kItems, kRounds, kWorkers);
    std::vector<std::atomic<std::uint32_t>> done(kItems);
    std::vector<std::atomic<bool>> busy(kItems);
    std::atomic<std::size_t> taken{0};
    std::atomic<bool> wrong{false};
    const auto work = [&](std::optional<std::size_t> home) {
      while (std::optional<HomedRounds::Task> task = rounds.next(home)) {
        do {
          if (busy[task->item].exchange(true) || done[task->item].load() != task->round) wrong = true;
          done[task->item].fetch_add(1);
          busy[task->item] = false;
          if (stopped && taken.fetch_add(1) == kItems * kRounds / 3) rounds.stop();
        } while (rounds.finish(*task));
      }
    };
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < kWorkers; ++w) threads.emplace_back(work, w);
    threads.emplace_back(work, std::nullopt);
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(wrong.load());
    const std::uint32_t took = rounds.rounds_done();
    if (stopped) {
      EXPECT_LT(took, kRounds);
    } else {
      EXPECT_EQ(took, kRounds);
    }
    for (std::size_t i = 0; i < kItems; ++i) EXPECT_EQ(done[i].load(), took) << i;
  }
}

}  // namespace
