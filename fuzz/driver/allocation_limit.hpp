#pragma once

// A limit on the size of one allocation made through operator new while an input runs:
// a reader that reserves room for a count it read, before checking it against the bytes
// that are there, shows as a finding instead of passing unnoticed (memory reserved but
// never touched does not count as resident).

#include <cstddef>

namespace tarven_fuzz::driver {

/// Limits allocations to `floor + factor · input_size` bytes from now on.
void limit_allocations(std::size_t floor, std::size_t factor, std::size_t input_size);

/// Lifts the limit.
void unlimit_allocations();

}  // namespace tarven_fuzz::driver
