#pragma once

// Runs a test's work on a thread of its own with a small stack, as threads started by a
// user or a pool may have. A pass that recursed once per level of deep input overflows
// it and crashes the test, where the main thread's 8 MiB would hide a recursion of
// thousands of levels.

#include <cstddef>
#include <functional>
#include <stdexcept>

#include "tarven_utils/stack_sized_call.hpp"

namespace tarven_testing {

/// 256 KiB: a tenth of a typical thread's stack, ample for work that does not recurse.
inline constexpr std::size_t kSmallStackBytes = 256 * 1024;

/// Runs `work` on a thread with `stack_bytes` of stack and waits for it; an exception it
/// throws is thrown again here.
inline void run_on_small_stack(const std::function<void()>& work, std::size_t stack_bytes = kSmallStackBytes) {
  if (auto ran = tarven_utils::run_on_thread_with_stack(stack_bytes, work); !ran) throw std::runtime_error(ran.error());
}

}  // namespace tarven_testing
