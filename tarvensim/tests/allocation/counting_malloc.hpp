#pragma once

// Counts the heap allocations every thread of this process makes while counting is
// on. The executable that includes this replaces malloc and its siblings, through
// which operator new, Eigen's dynamic matrices and every container allocate.

#include <cstddef>

namespace counting_malloc {

/// Starts counting from zero.
void start();

/// Stops counting and returns the allocations made since `start`.
std::size_t stop();

}  // namespace counting_malloc
