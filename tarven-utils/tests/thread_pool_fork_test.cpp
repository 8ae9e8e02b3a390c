// The shared pool across fork(), and pools whose threads cannot start. Each case runs
// in its own process under CTest; the children are made by the case.

#include "cpu_cores.hpp"
#include "tarven_testing/forked_child.hpp"
#include "tarven_utils/thread_pool.hpp"
#include "tarven_utils/thread_pool_join.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace thread_pool_fork_test {
namespace {

namespace tp = tarven_utils::thread_pool;
using tp::native::PairedJob;
using tarven_utils::testing::Cores;
using tarven_utils::testing::process_cores;
using tarven_utils::testing::thread_cores;

/// What a fork-join tree over [0, n) on the shared pool saw at its leaves.
struct Spread {
  long sum = 0;
  bool all_on_workers = true;
  std::set<std::size_t> leaf_workers;  // the pool's indices of the workers that ran leaves
  std::set<Cores> leaf_cores;
  bool onetbb = false;  // the job ran in a oneTBB arena
};

struct Range {
  long begin;
  long end;
  Spread* spread;
  std::mutex* mutex;
};

constexpr long kLeaf = 64;

void sum_range(void* context) noexcept {
  const Range& range = *static_cast<Range*>(context);
  if (range.end - range.begin <= kLeaf) {
    long sum = 0;
    for (long i = range.begin; i < range.end; ++i) sum += i;
    const bool on_worker = tp::native::thread_pool().is_current_thread_worker();
    const std::optional<std::size_t> worker = tp::native::thread_pool().current_worker();
    std::lock_guard lock(*range.mutex);
    range.spread->sum += sum;
    range.spread->all_on_workers = range.spread->all_on_workers && on_worker;
    range.spread->leaf_cores.insert(thread_cores());
    if (worker) range.spread->leaf_workers.insert(*worker);
    return;
  }
  const long middle = range.begin + (range.end - range.begin) / 2;
  Range left{range.begin, middle, range.spread, range.mutex};
  Range right{middle, range.end, range.spread, range.mutex};
  tp::native::join(PairedJob{&sum_range, &left}, PairedJob{&sum_range, &right});
}

Spread spread(long n) {
  Spread result;
  std::mutex mutex;
  tp::native::thread_pool().install([&] {
    result.onetbb = tbb::this_task_arena::current_thread_index() != tbb::task_arena::not_initialized;
    Range all{0, n, &result, &mutex};
    sum_range(&all);
  });
  return result;
}

/// Empty when the shared pool has `workers` workers on `backend` and runs a tree of
/// joins to the right sum on its workers; else what differs.
std::string check_pool(std::size_t workers, bool onetbb) {
  constexpr long kItems = 1 << 14;
  const std::size_t actual = tp::native::thread_pool().num_threads();
  if (actual != workers) return "pool of " + std::to_string(actual) + " workers";
  const Spread seen = spread(kItems);
  if (seen.sum != kItems * (kItems - 1) / 2) return "sum " + std::to_string(seen.sum);
  if (!seen.all_on_workers) return "a leaf ran outside the pool";
  if (!seen.leaf_workers.empty() && *seen.leaf_workers.rbegin() >= workers) return "a worker index beyond the pool";
  if (seen.onetbb != onetbb) return onetbb ? "not on oneTBB" : "on oneTBB";
  return {};
}

TEST(ThreadPoolFork, ChildStartsAFreshPoolOfTheSameSizeAndTheParentGoesOn) {
  if (const char* why = fork_beside_threads_unsound()) GTEST_SKIP() << why;
  ASSERT_TRUE(tp::init({.num_threads = 3, .core_ids = std::nullopt}).has_value());
  ASSERT_EQ(check_pool(3, true), "");
  EXPECT_EQ(in_forked_child([] {
              if (std::string wrong = check_pool(3, false); !wrong.empty()) return wrong;
              try {
                tp::native::thread_pool().install([] { throw std::out_of_range("job failed"); });
                return std::string("no exception");
              } catch (const std::out_of_range&) {
              }
              const auto again = tp::init({});
              if (again || !again.error().is<tp::ThreadPoolInitError::AlreadyInitialized>()) {
                return std::string("init after use was not refused");
              }
              return check_pool(3, false);
            }),
            "");
  EXPECT_EQ(check_pool(3, true), "");
}

TEST(ThreadPoolFork, ChildMayChooseItsOwnSizeBeforeItsFirstUse) {
  if (const char* why = fork_beside_threads_unsound()) GTEST_SKIP() << why;
  ASSERT_EQ(check_pool(tp::native::thread_pool().num_threads(), true), "");
  EXPECT_EQ(in_forked_child([] {
              if (!tp::init({.num_threads = 2, .core_ids = std::nullopt})) return std::string("init refused");
              return check_pool(2, false);
            }),
            "");
}

TEST(ThreadPoolFork, ChildKeepsThePinList) {
  if (const char* why = fork_beside_threads_unsound()) GTEST_SKIP() << why;
  const Cores available = process_cores();
  if (available.size() < 2) GTEST_SKIP() << "needs 2 available cores";
  const Cores pin{available[1]};
  ASSERT_TRUE(tp::init({.num_threads = 2, .core_ids = pin}).has_value());
  ASSERT_EQ(spread(1 << 12).leaf_cores, std::set<Cores>{pin});
  EXPECT_EQ(in_forked_child([&] {
              const Spread seen = spread(1 << 12);
              return seen.leaf_cores == std::set<Cores>{pin} ? std::string() : std::string("a leaf ran unpinned");
            }),
            "");
}

TEST(ThreadPoolFork, GrandchildStartsAPoolOfItsOwn) {
  if (const char* why = fork_beside_threads_unsound()) GTEST_SKIP() << why;
  ASSERT_TRUE(tp::init({.num_threads = 4, .core_ids = std::nullopt}).has_value());
  ASSERT_EQ(check_pool(4, true), "");
  EXPECT_EQ(in_forked_child([] {
              if (std::string wrong = check_pool(4, false); !wrong.empty()) return wrong;
              std::string grandchild = in_forked_child([] { return check_pool(4, false); });
              if (!grandchild.empty()) return "grandchild: " + grandchild;
              return check_pool(4, false);
            }),
            "");
}

TEST(ThreadPoolFork, ProcessForkedBeforeThePoolStartedKeepsOnetbb) {
  EXPECT_EQ(in_forked_child([] { return check_pool(tp::native::thread_pool().num_threads(), true); }), "");
  EXPECT_EQ(in_forked_child([] {
              if (!tp::init({.num_threads = 3, .core_ids = std::nullopt})) return std::string("init refused");
              return check_pool(3, true);
            }),
            "");
}

// --- threads that cannot start ---

/// Limits the address space of the process to what it uses now plus `headroom`, or to the
/// hard limit it inherited where that is lower: only the soft limit moves (an unprivileged
/// process cannot raise the hard one, which CI containers and shared machines often set).
bool limit_address_space(std::size_t headroom) {
  unsigned long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return false;
  const bool read = std::fscanf(statm, "%lu", &pages) == 1;
  std::fclose(statm);
  rlimit limit{};
  if (!read || getrlimit(RLIMIT_AS, &limit) != 0) return false;
  limit.rlim_cur = std::min<rlim_t>(pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + headroom, limit.rlim_max);
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

/// Empty when, under a low memory limit, a pool of 300 workers is refused with its
/// count and leaves the pool absent, so that a small pool can still be made.
std::string refuses_300_workers(bool onetbb) {
  if (!limit_address_space(std::size_t{256} << 20)) return "cannot limit the address space";
  const auto refused = tp::init({.num_threads = 300, .core_ids = std::nullopt});
  if (refused) return "300 workers started";
  const std::string expected = "failed to initialize shared worker thread pool: could not start 300 worker threads: ";
  if (refused.error().message().rfind(expected, 0) != 0) return "message: " + refused.error().message();
  if (!tp::init({.num_threads = 2, .core_ids = std::nullopt})) return "no pool after the refusal";
  return check_pool(2, onetbb);
}

TEST(ThreadPoolBuild, ThreadsThatCannotStartAreAnErrorNamingTheCount) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers map memory of their own for each new thread (shadow, fake stacks), "
                  "which the address-space limit this test sets refuses";
#endif
  EXPECT_EQ(in_forked_child([] { return refuses_300_workers(true); }), "");
  ASSERT_EQ(check_pool(tp::native::thread_pool().num_threads(), true), "");
  EXPECT_EQ(in_forked_child([] { return refuses_300_workers(false); }), "");
}

}  // namespace
}  // namespace thread_pool_fork_test
