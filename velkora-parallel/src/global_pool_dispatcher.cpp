#include "velkora_parallel/global_pool_dispatcher.hpp"

#include <oneapi/tbb/task_group.h>

namespace velkora_parallel::pool_impl {

std::exception_ptr GlobalPoolDispatcher::join(typeless_job::JobRef a, typeless_job::JobRef b) const {
  std::exception_ptr b_payload;
  tbb::task_group group;
  // Neither job throws (execute returns its payload), so the group never cancels.
  group.run([&b_payload, b] { b_payload = b.run(); });
  std::exception_ptr a_payload = a.run();
  group.wait();
  return a_payload ? a_payload : b_payload;
}

}  // namespace velkora_parallel::pool_impl
