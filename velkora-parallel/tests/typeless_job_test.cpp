/*
 * Runs a StackJob through the reference from as_job_ref and checks that errors come back as an
 * exception_ptr return value instead of being thrown. A null result means the body ran to its end.
 * The tests compare any other result as text, through fault_message.
 */
#include "velkora_parallel/typeless_job.hpp"

#include "tarven_utils/fault.hpp"
#include "velkora_parallel/exact_chunk_spliter.hpp"
#include "velkora_parallel/fork_join.hpp"
#include "velkora_parallel/global_pool_dispatcher.hpp"
#include "velkora_parallel/slice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velkora_parallel::Slice;
using velkora_parallel::pool_impl::GlobalPoolDispatcher;
using velkora_parallel::spliter::ExactChunkSpliter;
using velkora_parallel::typeless_job::StackJob;
using Job = ExactChunkSpliter<Slice<int>>;

// A payload can only be examined by rethrowing it and catching by type. Null is answered first
// because std::rethrow_exception requires a non-null pointer.
std::string fault_message(std::exception_ptr payload) {
  if (!payload) return "no payload";
  try {
    std::rethrow_exception(payload);
  } catch (const tarven_utils::Fault& f) {
    return f.message();
  } catch (...) {
    return "not a fault";
  }
}

TEST(StackJob, RunsOnceAndReportsMisuseAsPayload) {
  std::vector<int> items(3);
  int calls = 0;
  const auto body = [&calls](Job&&) { ++calls; };
  const GlobalPoolDispatcher dispatcher;
  // Budget 1: the piece stays whole, so no join is needed to run it.
  StackJob<Job, GlobalPoolDispatcher, decltype(body)> record{Job{Slice<int>(std::span<const int>(items)), 1},
                                                              dispatcher, body};
  const auto job = record.as_job_ref();
  EXPECT_EQ(job.run(), nullptr);
  EXPECT_EQ(calls, 1);
  // The first run used up the piece, so the second one stops at the assertion before it reaches
  // the body, and calls stays at 1.
  EXPECT_EQ(fault_message(job.run()), "assertion failed: job.piece.has_value()");
  // execute takes the record pointer as an argument, so the null check can be reached without a
  // damaged job.
  EXPECT_EQ(fault_message(job.execute(nullptr)), "assertion failed: record != nullptr");
  EXPECT_EQ(calls, 1);
}

TEST(StackJob, BodyFaultComesBackAsPayload) {
  std::vector<int> items(3);
  const auto body = [](Job&&) { tarven_utils::fault("leaf failed"); };
  const GlobalPoolDispatcher dispatcher;
  StackJob<Job, GlobalPoolDispatcher, decltype(body)> record{Job{Slice<int>(std::span<const int>(items)), 1},
                                                              dispatcher, body};
  // The fault starts inside the body, below run, and must arrive with its message unchanged.
  EXPECT_EQ(fault_message(record.as_job_ref().run()), "leaf failed");
}

}  // namespace
