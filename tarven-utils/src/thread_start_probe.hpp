#pragma once

#include <cstddef>
#include <expected>
#include <string>

namespace tarven_utils::thread_pool::native {

/// Starts `count` threads with stacks of `stack_size` bytes, all alive at once, and
/// while they live reserves `more_address_space` bytes of address space besides
/// (reserved, never backed by memory); then frees the reservation, lets the threads
/// end and joins them. The error is why a thread could not start or the reservation
/// failed (e.g. "Resource temporarily unavailable").
std::expected<void, std::string> probe_thread_starts(std::size_t count, std::size_t stack_size,
                                                     std::size_t more_address_space);

}  // namespace tarven_utils::thread_pool::native
