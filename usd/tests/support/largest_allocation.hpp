#pragma once

// The largest single request to operator new while a probe is on: this test executable
// replaces operator new, through which every container of the readers allocates.

#include <cstddef>

namespace usd::testing {

/// Starts recording from zero.
void start_allocation_probe();

/// Stops recording and returns the largest request made since the start, in bytes.
std::size_t stop_allocation_probe();

}  // namespace usd::testing
