#pragma once

// The entry every item-wise caller uses: spread `body` over the items of `value` on
// the shared worker pool.

#include "tarven_utils/thread_pool.hpp"
#include "velkora_parallel/exact_chunk_spliter.hpp"
#include "velkora_parallel/fork_join.hpp"
#include "velkora_parallel/global_pool_dispatcher.hpp"
#include "velkora_parallel/traits.hpp"

#include <concepts>
#include <functional>
#include <utility>

namespace velkora_parallel {

/// Calls `body` on contiguous pieces of `value` (at most one per worker of the
/// shared pool, split by `ExactChunkSpliter`), possibly on several workers at once.
/// From outside the pool the caller blocks until all pieces are done; from a worker
/// of the pool (a body starting a nested loop) the tree runs in place. Fewer than
/// two items, which the spliter keeps whole, run directly on the calling thread:
/// they would run on one thread anyway, and handing them to the pool wakes workers
/// that find nothing to do. A fault in any piece is thrown here once, after the
/// other pieces finished; when several fail, the leftmost piece's wins.
template <traits::SplitAt T, class Body>
  requires std::invocable<const Body&, T&&>
void parallel_for(T value, const Body& body) {
  if (value.len() < 2) {
    std::invoke(body, std::move(value));
    return;
  }
  auto& pool = tarven_utils::thread_pool::native::thread_pool();
  pool.install([&] {
    using Job = spliter::ExactChunkSpliter<T>;
    const auto leaf = [&body](Job&& piece) { std::invoke(body, std::move(piece.value)); };
    fork_join::parallel_for_job(pool_impl::GlobalPoolDispatcher{}, Job{std::move(value), pool.num_threads()}, leaf);
  });
}

}  // namespace velkora_parallel
