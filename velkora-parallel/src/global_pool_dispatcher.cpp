/*
 * Runs a pair of type-erased jobs through the pool's join and reports a single fault for both,
 * keeping each returned payload in a record on the calling frame.
 */
#include "velkora_parallel/global_pool_dispatcher.hpp"

#include "tarven_utils/thread_pool_join.hpp"

namespace velkora_parallel::pool_impl {

namespace {

/// A job of the pair with the payload it returned.
struct Half {
  typeless_job::JobRef job;
  std::exception_ptr payload;

  static void run(void* half) noexcept {
    auto& self = *static_cast<Half*>(half);
    self.payload = self.job.run();
  }
};

}  // namespace

std::exception_ptr GlobalPoolDispatcher::join(typeless_job::JobRef a, typeless_job::JobRef b) const {
  Half left{a, nullptr};
  Half right{b, nullptr};
  tarven_utils::thread_pool::native::join({&Half::run, &left}, {&Half::run, &right});
  // Left is tested first, so which fault surfaces does not depend on which half failed earlier.
  return left.payload ? left.payload : right.payload;
}

}  // namespace velkora_parallel::pool_impl
