#pragma once

#include <cstddef>
#include <expected>
#include <string>

namespace tarven_utils::thread_pool::native {

/// Starts `count` threads with stacks of `stack_size` bytes, all alive at once, then
/// lets them end and joins them. The error is why the first thread that could not
/// start failed (e.g. "Resource temporarily unavailable").
std::expected<void, std::string> probe_thread_starts(std::size_t count, std::size_t stack_size);

}  // namespace tarven_utils::thread_pool::native
