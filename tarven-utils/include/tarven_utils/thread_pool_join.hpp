#pragma once

// Fork-join on the worker pool that the calling thread works for.

namespace tarven_utils::thread_pool::native {

/// One job of a fork-join pair: `run(context)`, which reports its own failures and
/// never throws.
struct PairedJob {
  void (*run)(void* context) noexcept;
  void* context;
};

/// Runs a and b as a pair on the pool whose worker calls it: b is offered to the
/// pool's other workers, a runs at once here, then b runs here if nobody took it, or
/// this worker helps with the pool's other work until b is done. Returns when both
/// have run. Called from inside a pool (a job given to `ThreadPool::install`).
void join(PairedJob a, PairedJob b);

}  // namespace tarven_utils::thread_pool::native
