#pragma once

#include "velkora_parallel/typeless_job.hpp"

#include <exception>

namespace velkora_parallel::pool_impl {

/// The dispatcher used everywhere: fork-join on the pool the calling worker belongs
/// to, which is the shared pool because callers enter it first. Holds no state.
struct GlobalPoolDispatcher {
  /// Offers b to the pool's other workers, runs a at once on this worker, then runs
  /// b here if nobody took it or waits for it while doing other work of the pool.
  /// Both always run to completion; a's payload wins over b's.
  std::exception_ptr join(typeless_job::JobRef a, typeless_job::JobRef b) const;
};

}  // namespace velkora_parallel::pool_impl
