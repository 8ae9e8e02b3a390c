#pragma once

// The CPU-affinity facility of the shared worker pool: which cores the process may
// run on, and binding the calling thread to one of them (Linux scheduler masks).

#include <cstddef>
#include <optional>
#include <vector>

namespace tarven_utils::cpu_affinity {

/// A set of CPU core ids in increasing order.
using CoreIds = std::vector<std::size_t>;

/// The cores the process may run on (the scheduler mask of the process), in
/// increasing order; none when the mask cannot be read.
std::optional<CoreIds> available_core_ids();

/// The cores the calling thread may run on; none when the mask cannot be read.
std::optional<CoreIds> current_thread_core_ids();

/// Restricts the calling thread to `core_ids`. False when the scheduler refuses
/// (an id beyond the machine or outside the process's cpuset, or an empty set).
bool set_current_thread_core_ids(const CoreIds& core_ids);

/// Restricts the calling thread to the single core `core_id`.
inline bool bind_current_thread(std::size_t core_id) {
  return set_current_thread_core_ids(CoreIds{core_id});
}

}  // namespace tarven_utils::cpu_affinity
