/*
 * Checks how cores are shared out among three task pools, how pools run and wait for tasks, and
 * that an interrupt signal ends the app with an error exit.
 */
#include <atomic>
#include <csignal>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/task_pools.hpp"
#include "app_framework/app/terminal_ctrl_c.hpp"

namespace {

using namespace app_framework::app;

struct SizeCase {
  std::size_t cores;
  TaskPoolSizes expected;
};

TEST(TaskPools, CoresAreSharedOutIoAsyncComputeThenCompute) {
  const TaskPoolOptions options;
  // The rows fit a quarter of the cores, rounded and kept between 1 and 4, for I/O and then async
  // compute, with compute taking the rest: 15 cores give 4, 4 and 7. One core is used up by I/O,
  // so the others get 0.
  for (const SizeCase& c : {SizeCase{1, {1, 0, 0}}, SizeCase{2, {1, 1, 0}}, SizeCase{4, {1, 1, 2}},
                            SizeCase{8, {2, 2, 4}}, SizeCase{15, {4, 4, 7}}, SizeCase{64, {4, 4, 56}}}) {
    const TaskPoolSizes sizes = task_pool_sizes(options, c.cores);
    EXPECT_EQ(sizes.io, c.expected.io) << c.cores;
    EXPECT_EQ(sizes.async_compute, c.expected.async_compute) << c.cores;
    EXPECT_EQ(sizes.compute, c.expected.compute) << c.cores;
  }
  TaskPoolOptions capped;
  capped.max_total_threads = 4;
  // The cap wins over the 64 cores: compute gets the 2 of the four-core row, not 56.
  EXPECT_EQ(task_pool_sizes(capped, 64).compute, 2u);
}

TEST(TaskPools, ThePluginInsertsPoolsThatRunTasks) {
  App app;
  app.add_plugins(TaskPoolPlugin{});
  TaskPool& io = app.world().resource<IoTaskPool>().pool;
  EXPECT_GE(io.thread_count(), 1u);
  std::atomic<int> done{0};
  for (int i = 0; i < 16; ++i) io.spawn([&] { ++done; });
  // The tasks refer to a local counter, so wait must return before it is read or goes out of
  // scope.
  io.wait();
  EXPECT_EQ(done.load(), 16);
  EXPECT_TRUE(app.world().contains_resource<AsyncComputeTaskPool>());
  EXPECT_TRUE(app.world().contains_resource<ComputeTaskPool>());
}

TEST(TaskPools, ACopyKeepsThePoolsThreadsAfterTheOriginalIsGone) {
  std::optional<TaskPool> original(TaskPool(1));
  TaskPool copy = *original;
  // Only the copy is left to keep the thread alive for the tasks below.
  original.reset();
  std::atomic<int> done{0};
  for (int i = 0; i < 4; ++i) copy.spawn([&] { ++done; });
  copy.wait();
  EXPECT_EQ(done.load(), 4);
  EXPECT_EQ(copy.thread_count(), 1u);
}

TEST(TaskPools, ATaskOfOnePoolWaitsForAnotherPoolsWorkWithNoWorkerFree) {
  // No worker thread at all, as when every worker is busy: only the waiting threads run
  // tasks. The I/O task runs on this thread inside `wait` and must get the compute done.
  tbb::global_control no_workers(tbb::global_control::max_allowed_parallelism, 1);
  TaskPool io(1);
  TaskPool async_compute(1);
  int computed = 0;
  bool rethrown = false;
  io.spawn([&] {
    async_compute.run_and_wait([&] { computed = 42; });
    try {
      // The exception passes from the inner task to the caller of run_and_wait and is caught
      // inside the I/O task, so it does not reach io.wait.
      async_compute.run_and_wait([] { throw std::runtime_error("compression failed"); });
    } catch (const std::runtime_error&) {
      rethrown = true;
    }
  });
  io.wait();
  EXPECT_EQ(computed, 42);
  EXPECT_TRUE(rethrown);
}

TEST(TerminalCtrlC, AnInterruptEndsTheRunWithCode130) {
  App app;
  app.add_plugins(TerminalCtrlCHandlerPlugin{});
  app.update();
  EXPECT_FALSE(app.should_exit().has_value());
  // A handler runs on this thread before raise returns, so the next update can already act on the
  // interrupt. With the default action the signal would end the test process.
  std::raise(SIGINT);
  app.update();
  EXPECT_EQ(app.should_exit(), AppExit::error(130));
}

}  // namespace
