// Each case runs in its own process under CTest, so each starts without a shared pool.

#include "tarven_utils/thread_pool.hpp"

#include "cpu_cores.hpp"
#include "plain_log_capture.hpp"
#include "tarven_utils/fault.hpp"

#include <gtest/gtest.h>
#include <oneapi/tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace tp = tarven_utils::thread_pool;
using tp::ThreadPoolInitError;
using tp::ThreadPoolOptions;
using tp::native::ThreadPool;
using tarven_utils::testing::Cores;
using tarven_utils::testing::process_cores;
using tarven_utils::testing::thread_cores;

// One worker's report, taken on the worker's own thread, since the index, the mark and the cores
// are all asked of the calling thread.
struct WorkerView {
  std::size_t index;  // the pool's index of the worker (`count` for none)
  bool marked;  // the pool says the thread is its worker
  Cores cores;
};

/// What every worker of `pool` reports from inside a job: one task per worker, each
/// held until all of them are running, so that every worker takes exactly one.
std::vector<WorkerView> survey(ThreadPool& pool) {
  const std::size_t count = pool.num_threads();
  std::mutex mutex;
  std::vector<WorkerView> views;
  // Counts the tasks now running. A task that has arrived spins until the count reaches the number
  // of workers, so its worker cannot take a second task. With 4 workers, the fourth arrival
  // releases the other three.
  std::atomic<std::size_t> arrived{0};
  pool.install([&] {
    tbb::task_group group;
    for (std::size_t i = 0; i < count; ++i) {
      group.run([&] {
        {
          // The lock is confined to this inner block. Held during the spin below, it would keep
          // the other tasks from recording their view and arriving, and the survey would stall
          // until the deadline.
          std::lock_guard lock(mutex);
          views.push_back({pool.current_worker().value_or(count), pool.is_current_thread_worker(), thread_cores()});
        }
        // Guards against a hang only: a pool short of workers fails the size check.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        arrived.fetch_add(1);
        while (arrived.load() < count && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
      });
    }
    // The tasks refer to locals of this function, so they must have finished before the job
    // returns.
    group.wait();
  });
  // Tasks finish in no fixed order. After sorting, a complete survey has index i at position i,
  // and a thread that was no worker, recorded as `count`, comes last.
  std::sort(views.begin(), views.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
  return views;
}

// --- error values ---

struct ErrorText {
  ThreadPoolInitError error;
  const char* message;
  const char* debug;
};

// The message is prose for a user, while the debug text is the variant's name with its payload. A
// string payload is quoted and escaped there, as the BuildPool case shows with its inner quotes.
TEST(ThreadPoolInitError, MessageAndDebugTexts) {
  const ErrorText cases[] = {
      {ThreadPoolInitError::UnsupportedPlatform{}, "CPU affinity is not supported on this target",
       "UnsupportedPlatform"},
      {ThreadPoolInitError::EmptyCoreIds{}, "CPU affinity core list is empty", "EmptyCoreIds"},
      {ThreadPoolInitError::NoAvailableCoreIds{}, "no CPU cores are available for affinity binding",
       "NoAvailableCoreIds"},
      {ThreadPoolInitError::UnknownCoreId{99}, "CPU core id 99 is not available", "UnknownCoreId(99)"},
      {ThreadPoolInitError::AlreadyInitialized{}, "shared worker thread pool is already initialized",
       "AlreadyInitialized"},
      {ThreadPoolInitError::BuildPool{"thread \"7\" failed"},
       "failed to initialize shared worker thread pool: thread \"7\" failed",
       "BuildPool(\"thread \\\"7\\\" failed\")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(c.error.debug(), c.debug);
  }
}

// --- init errors and the single creation ---

/// `init` fails with `debug_text`; the pool is still absent, so `init` then succeeds.
void expect_refused_then_pool_absent(ThreadPoolOptions options, const std::string& debug_text,
                                     const std::string& message) {
  const auto refused = tp::init(std::move(options));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().debug(), debug_text);
  EXPECT_EQ(refused.error().message(), message);
  // Success here is what proves the refusal left nothing behind; a pool made in part or in full
  // would answer AlreadyInitialized.
  EXPECT_TRUE(tp::init({}).has_value());
}

TEST(ThreadPoolInit, EmptyCoreIdsLeavesPoolAbsent) {
  expect_refused_then_pool_absent({.num_threads = std::nullopt, .core_ids = Cores{}}, "EmptyCoreIds",
                                  "CPU affinity core list is empty");
}

TEST(ThreadPoolInit, UnknownCoreIdNamesFirstUnknownInListOrder) {
  // The first id is a real core and must be passed over. Of the two unknown ids the larger comes
  // first, so the expected 99999 shows that list order decides, not numeric order.
  expect_refused_then_pool_absent({.num_threads = 2, .core_ids = Cores{process_cores().front(), 99999, 99998}},
                                  "UnknownCoreId(99999)", "CPU core id 99999 is not available");
}

TEST(ThreadPoolInit, CountBeyondPlatformIsBuildPoolError) {
  // 2^40 is 1099511627776, the count that the expected message spells out.
  const std::size_t huge = std::size_t{1} << 40;
  expect_refused_then_pool_absent({.num_threads = huge, .core_ids = std::nullopt},
                                  "BuildPool(\"a pool of 1099511627776 workers exceeds the platform's limit\")",
                                  "failed to initialize shared worker thread pool: a pool of 1099511627776 "
                                  "workers exceeds the platform's limit");
}

void expect_already_initialized(const std::expected<void, ThreadPoolInitError>& result) {
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), ThreadPoolInitError(ThreadPoolInitError::AlreadyInitialized{}));
  EXPECT_EQ(result.error().message(), "shared worker thread pool is already initialized");
}

TEST(ThreadPoolInit, SecondInitIsAlreadyInitialized) {
  ASSERT_TRUE(tp::init({.num_threads = 2, .core_ids = std::nullopt}).has_value());
  // Even empty options are refused once a pool exists, and the size from the first call stays at
  // 2.
  expect_already_initialized(tp::init({}));
  EXPECT_EQ(tp::native::thread_pool().num_threads(), 2u);
}

TEST(ThreadPoolInit, InitAfterImplicitUseIsAlreadyInitialized) {
  // This first access creates the pool, so the init below comes too late. The address check
  // afterwards shows that the refused call did not replace the pool behind references already
  // handed out.
  ThreadPool& pool = tp::native::thread_pool();
  expect_already_initialized(tp::init({.num_threads = 2, .core_ids = std::nullopt}));
  EXPECT_EQ(&tp::native::thread_pool(), &pool);
}

// The latch lets both threads go together, and they ask for different sizes, 1 and 2, so that the
// final worker count tells whose request took effect. Each thread writes only its own slot of
// `results`, which is read after the joins.
TEST(ThreadPoolInit, ConcurrentInitsExactlyOneSucceeds) {
  std::latch start(2);
  std::expected<void, ThreadPoolInitError> results[2];
  std::thread racers[2];
  for (std::size_t i = 0; i < 2; ++i) {
    racers[i] = std::thread([&, i] {
      start.arrive_and_wait();
      results[i] = tp::init({.num_threads = i + 1, .core_ids = std::nullopt});
    });
  }
  for (auto& racer : racers) racer.join();
  // This also covers the wrong outcomes: if neither call succeeded, slot 1 is picked and the
  // assertion fails; if both did, slot 0 is picked and the check on slot 1 fails.
  const std::size_t winner = results[0].has_value() ? 0 : 1;
  ASSERT_TRUE(results[winner].has_value());
  expect_already_initialized(results[1 - winner]);
  EXPECT_EQ(tp::native::thread_pool().num_threads(), winner + 1);
}

// --- size and pinning ---

constexpr std::size_t kAll = static_cast<std::size_t>(-1);

// One way to create the shared pool and the layout expected of it. Cores are given as positions in
// the list of available cores, not as ids, so the table also holds where the process may use only
// some cores, such as 4 and 6.
struct LayoutCase {
  const char* name;
  bool implicit;                          // created by the first thread_pool() instead of init
  std::optional<std::size_t> num_threads;
  std::optional<Cores> core_positions;    // core_ids as positions in the available list
  std::size_t needs_cores;
  std::size_t workers;                    // kAll: one per available core
  std::optional<Cores> pin_positions;     // kAll entry: all available; none: unpinned
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

// Gives each table row a test of its own. That matters because the shared pool can be created only
// once in a process.
class ThreadPoolLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ThreadPoolLayout, WorkersAndTheirCores) {
  const LayoutCase& c = GetParam();
  const Cores available = process_cores();
  // Comes before any lookup by position: a row that names position 3 would otherwise read past a
  // shorter list.
  if (available.size() < c.needs_cores) GTEST_SKIP() << "needs " << c.needs_cores << " available cores";
  // Turns positions into core ids, keeping order and duplicates. With cores 4 and 6 available, {1,
  // 1, 0} becomes {6, 6, 4}.
  const auto at = [&](const Cores& positions) {
    // Must be tested first, as kAll is the largest std::size_t and no usable index.
    if (positions == Cores{kAll}) return available;
    Cores ids;
    for (std::size_t p : positions) ids.push_back(available[p]);
    return ids;
  };

  if (!c.implicit) {
    std::optional<Cores> core_ids;
    if (c.core_positions) core_ids = at(*c.core_positions);
    ASSERT_TRUE(tp::init({.num_threads = c.num_threads, .core_ids = core_ids}).has_value());
  }
  // For an implicit row this call creates the pool; for the others it returns the one that init
  // made.
  ThreadPool& pool = tp::native::thread_pool();
  const std::size_t workers = c.workers == kAll ? available.size() : c.workers;
  ASSERT_EQ(pool.num_threads(), workers);

  const auto views = survey(pool);
  // Fatal on purpose, since the loop below indexes `views` up to `workers`.
  ASSERT_EQ(views.size(), workers);
  for (std::size_t i = 0; i < workers; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(views[i].index, i);
    EXPECT_TRUE(views[i].marked);
    if (c.pin_positions) {
      const Cores pins = at(*c.pin_positions);
      // Workers take the pins in turn, starting over when the list runs out: with two pins,
      // workers 0, 2 and 4 are on the first and 1 and 3 on the second.
      EXPECT_EQ(views[i].cores, Cores{pins[i % pins.size()]});
    } else {
      // An unpinned worker reports the full list of cores available to the process.
      EXPECT_EQ(views[i].cores, available);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadPoolLayout,
    ::testing::Values(
        LayoutCase{"ImplicitDefault", true, std::nullopt, std::nullopt, 1, kAll, Cores{kAll}},
        LayoutCase{"InitWithoutOptions", false, std::nullopt, std::nullopt, 1, kAll, Cores{kAll}},
        LayoutCase{"ZeroThreadsIsDefault", false, 0, std::nullopt, 1, kAll, Cores{kAll}},
        LayoutCase{"TwoCoresRoundRobin", false, std::nullopt, Cores{0, 1}, 2, kAll, Cores{0, 1}},
        LayoutCase{"FewerThreadsThanCores", false, 3, Cores{0, 1, 2, 3}, 4, 3, Cores{0, 1, 2}},
        LayoutCase{"CoreIdsKeepOrderAndDuplicates", false, 3, Cores{1, 1, 0}, 2, 3, Cores{1, 1, 0}},
        LayoutCase{"OneWorkerPinned", false, 1, Cores{1, 0}, 2, 1, Cores{1}},
        LayoutCase{"CountAloneIsUnpinned", false, 4, std::nullopt, 1, 4, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// --- running jobs ---

TEST(ThreadPoolInstall, OutsideCallerWaitsForWorker) {
  // The test's own thread is not a worker, so it has no index, and install must run the job on
  // another thread and hand the result back.
  ThreadPool& pool = tp::native::thread_pool();
  EXPECT_FALSE(pool.is_current_thread_worker());
  EXPECT_EQ(pool.current_worker(), std::nullopt);
  const auto caller = std::this_thread::get_id();
  const auto [on_worker, thread] = pool.install([&] {
    return std::pair{pool.is_current_thread_worker(), std::this_thread::get_id()};
  });
  EXPECT_TRUE(on_worker);
  EXPECT_NE(thread, caller);
}

TEST(ThreadPoolInstall, WorkerRunsNestedJobInPlace) {
  ThreadPool& pool = tp::native::thread_pool();
  // A nested install that queued its job and blocked could leave a pool with one worker waiting
  // for itself; running the inner job on the same thread avoids that.
  const bool same_thread = pool.install([&] {
    const auto outer = std::this_thread::get_id();
    return pool.install([&] { return std::this_thread::get_id() == outer; });
  });
  EXPECT_TRUE(same_thread);
}

// The exception must arrive with its own type and message, and must not take the worker down with
// it.
TEST(ThreadPoolInstall, JobExceptionIsThrownInCaller) {
  ThreadPool& pool = tp::native::thread_pool();
  EXPECT_THROW(pool.install([] { throw std::out_of_range("job failed"); }), std::out_of_range);
  try {
    pool.install([] { tarven_utils::fault("broken"); });
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& f) {
    EXPECT_EQ(f.message(), "broken");
  }
  EXPECT_EQ(pool.install([] { return 7; }), 7);  // the pool still works
}

TEST(ThreadPoolBuild, WorkerThatCannotBePinnedWarnsAndRunsUnpinned) {
  // Has to exist before the pool is built, because the warning is logged when the worker fails to
  // bind.
  tarven_utils::testing::CapturedDefaultLogger capture(spdlog::level::warn);
  // Builds a separate pool directly, without touching the shared one. A bad core id is only a
  // warning at this level, whereas init refuses it as UnknownCoreId.
  auto pool = tp::native::build_thread_pool(Cores{99999}, 1);
  ASSERT_TRUE(pool.has_value());
  EXPECT_EQ(pool->install([] { return thread_cores(); }), process_cores());
  const auto records = capture.records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front(), (tarven_utils::testing::CapturedRecord{"tarven_utils::thread_pool::native",
                                                                     spdlog::level::warn,
                                                                     "failed to bind worker 0 to CPU core 99999"}));
}

}  // namespace
