#pragma once

// The cores a thread or the process may run on, as ascending core ids, for the tests of
// the pool's placement of its workers.

#include <pthread.h>
#include <sched.h>

#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

namespace tarven_utils::testing {

using Cores = std::vector<std::size_t>;

inline Cores members(const cpu_set_t& set) {
  Cores cores;
  for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cores.push_back(cpu);
  }
  return cores;
}

/// The calling process's affinity.
inline Cores process_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  return members(set);
}

/// The calling thread's affinity.
inline Cores thread_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(pthread_getaffinity_np(pthread_self(), sizeof set, &set), 0);
  return members(set);
}

}  // namespace tarven_utils::testing
