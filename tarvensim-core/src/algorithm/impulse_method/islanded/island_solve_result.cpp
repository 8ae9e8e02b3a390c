#include "tarvensim_core/algorithm/impulse_method/islanded/island_solve_result.hpp"

#include <atomic>

namespace tarvensim_core::algorithm::impulse_method {

std::uint64_t current_thread_id() {
  static std::atomic<std::uint64_t> next{1};
  thread_local const std::uint64_t id = next.fetch_add(1, std::memory_order_relaxed);
  return id;
}

}  // namespace tarvensim_core::algorithm::impulse_method
