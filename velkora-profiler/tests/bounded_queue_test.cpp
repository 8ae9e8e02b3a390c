/*
 * Exercises BoundedQueue first on one thread, for eviction, wrap-around and the capacity check,
 * then with four producers and two consumers at once. The concurrent test gives every pushed
 * number a distinct value that also encodes its producer. From the numbers taken out it can
 * therefore tell loss, duplication and reordering apart.
 */
#include "velkora_profiler/bounded_queue.hpp"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"

namespace {

using velkora_profiler::BoundedQueue;

TEST(BoundedQueue, ForcePushKeepsTheNewestValues) {
  BoundedQueue<int> queue(10000);
  // The last push, 10000, finds the queue full and evicts 0, which leaves 1 to 10000.
  for (int i = 0; i < 10001; ++i) queue.force_push(i);
  EXPECT_EQ(queue.len(), 10000u);
  for (int expected = 1; expected <= 10000; ++expected) {
    const auto value = queue.pop();
    ASSERT_TRUE(value);
    ASSERT_EQ(*value, expected);
  }
  EXPECT_EQ(queue.pop(), std::nullopt);
  EXPECT_EQ(queue.len(), 0u);
}

TEST(BoundedQueue, WrapsAroundWithACapacityThatIsNoPowerOfTwo) {
  BoundedQueue<std::string> queue(3);
  // Ten pushes go through three cells, so positions 0 to 9 wrap several times; position 4, for
  // example, uses cell 4 mod 3 = 1.
  for (int lap = 0; lap < 5; ++lap) {
    queue.force_push("a" + std::to_string(lap));
    queue.force_push("b" + std::to_string(lap));
    EXPECT_EQ(queue.pop(), "a" + std::to_string(lap));
    EXPECT_EQ(queue.pop(), "b" + std::to_string(lap));
  }
  EXPECT_EQ(queue.capacity(), 3u);
}

TEST(BoundedQueue, ZeroCapacityFaults) {
  try {
    BoundedQueue<int> queue(0);
    ADD_FAILURE() << "no fault";
  } catch (const tarven_utils::Fault& f) {
    EXPECT_EQ(f.message(), "capacity must be non-zero");
  }
}

TEST(BoundedQueue, ConcurrentProducersAndConsumersPassEveryValueOnce) {
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 5000;
  BoundedQueue<int> queue(kProducers * kPerProducer);  // room for all: nothing is dropped
  std::atomic<int> producers_left = kProducers;
  std::vector<std::vector<int>> taken(2);
  std::vector<std::thread> threads;
  for (int p = 0; p < kProducers; ++p) {
    threads.emplace_back([&, p] {
      for (int i = 0; i < kPerProducer; ++i) queue.force_push(p * kPerProducer + i);
      --producers_left;
    });
  }
  for (auto& out : taken) {
    threads.emplace_back([&] {
      for (;;) {
        // Must be read before the pop. If the producers were already finished, an empty pop proves
        // that nothing is left; read afterwards, a value pushed between the two steps could be
        // left behind.
        const bool done = producers_left == 0;
        auto value = queue.pop();
        if (value) {
          out.push_back(*value);
        } else if (done) {
          return;
        }
      }
    });
  }
  for (auto& t : threads) t.join();

  std::vector<int> all;
  for (const auto& out : taken) {
    // First in, first out: each consumer sees one producer's values in push order.
    std::vector<int> last(kProducers, -1);
    for (int value : out) {
      // Division recovers the producer: 12345 / 5000 = 2. Starting last at -1 lets value 0 pass as
      // the first one of producer 0.
      EXPECT_GT(value, last[value / kPerProducer]);
      last[value / kPerProducer] = value;
    }
    all.insert(all.end(), out.begin(), out.end());
  }
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kProducers * kPerProducer));
  // Together with the size check, a sorted run of 0 to 19999 shows that no value was lost or taken
  // twice.
  for (int i = 0; i < kProducers * kPerProducer; ++i) ASSERT_EQ(all[i], i);
}

}  // namespace
