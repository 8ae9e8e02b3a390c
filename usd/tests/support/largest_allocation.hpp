#pragma once

// The largest single request to operator new while a probe is on, and the bytes of all of
// them: this test executable replaces operator new, through which every container of the
// readers allocates.

#include <cstddef>

namespace usd::testing {

/// Starts recording from zero.
void start_allocation_probe();

/// Stops recording and returns the largest request made since the start, in bytes.
std::size_t stop_allocation_probe();

/// The bytes of every request made while the last probe was on.
std::size_t probed_allocation_bytes();

}  // namespace usd::testing
