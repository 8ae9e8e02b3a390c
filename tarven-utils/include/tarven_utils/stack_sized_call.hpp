#pragma once

// Work that needs a stack of a known size: readers (ours or a library's) that recurse
// once per level of input scanned to a known depth. The work runs on the calling
// thread when enough of its stack is left, else on a thread of its own with that stack.
// A recursive reader of our own also asks `stack_left` at each level it enters, so that a
// build whose frames are larger than its budget assumed refuses the input instead of
// overflowing the stack.

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace tarven_utils {

/// The bytes of this thread's stack below the caller's frame; 0 when they cannot be told
/// (the caller runs on a stack that is not its thread's). The stack's bounds are looked up
/// once per thread, so a call per level of a deep read costs a comparison.
std::size_t stack_left();

/// A stack for work that takes `bytes_per_level` per level of input `depth` levels
/// deep: 1 MiB for everything else, then the levels.
std::size_t stack_for_depth(std::size_t depth, std::size_t bytes_per_level);

/// Runs `work` on a new thread with `stack_bytes` of stack and waits for it; an
/// exception leaving `work` is thrown again here. Fails with "cannot start a thread with
/// {n} MiB of stack: {why}" when the thread cannot start.
std::expected<void, std::string> run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& work);

/// Runs `work` with `stack_bytes` of stack: on this thread when that much of its stack
/// is left, else as `run_on_thread_with_stack`.
std::expected<void, std::string> run_with_stack(std::size_t stack_bytes, const std::function<void()>& work);

}  // namespace tarven_utils
