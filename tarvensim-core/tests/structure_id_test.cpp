// Structure ids name one assembly's arrays: no two assemblies get the same one, whichever
// threads they run on, and none gets 0, which names no structure.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"

namespace {

using tarvensim_core::algorithm::impulse_method::IslandedDynamicSystem;

TEST(StructureId, NoTwoAssembliesOnAnyThreadsGetTheSameIdAndNoneGetsZero) {
  // More than a million ids a thread: beyond what a thread draws before it asks for more.
  constexpr std::size_t kThreads = 4;
  constexpr std::size_t kIdsPerThread = (std::size_t{1} << 20) + 1000;
  std::vector<std::vector<std::uint64_t>> drawn(kThreads, std::vector<std::uint64_t>(kIdsPerThread));
  std::vector<std::thread> threads;
  for (auto& ids : drawn) {
    threads.emplace_back([&ids] {
      for (std::uint64_t& id : ids) id = IslandedDynamicSystem::new_structure_id();
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<std::uint64_t> all;
  for (const auto& ids : drawn) all.insert(all.end(), ids.begin(), ids.end());
  std::sort(all.begin(), all.end());
  EXPECT_NE(all.front(), 0u);
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

}  // namespace
