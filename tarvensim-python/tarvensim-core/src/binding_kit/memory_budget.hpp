#pragma once

// Results too large for memory are refused before the work that would make them,
// naming what needed the memory, instead of a bare std::bad_alloc after the work.

#include <string_view>

namespace tarvensim_python::binding_kit {

/// The bytes this process can still take: the machine's physical memory, or what is
/// left under the soft address-space or data limit (setrlimit, less what the process
/// holds of it now) where that is less.
double memory_limit_bytes();

/// A request of up to this many bytes fits any process that runs Python.
inline constexpr double kAlwaysAffordableBytes = 64.0 * 1024.0 * 1024.0;

/// Whether `bytes` fit in `memory_limit_bytes()`. The limits are read only for a
/// request above `kAlwaysAffordableBytes`, so that a cheap call (a step) makes no
/// system call and no call at all for them.
inline bool fits_in_memory(double bytes) { return bytes <= kAlwaysAffordableBytes || bytes <= memory_limit_bytes(); }

/// Raises MemoryError "{what} {verb} {GiB:.1f} GiB" ("1000000 samples of 7 joints
/// need 26.8 GiB").
[[noreturn]] void raise_memory_error(double bytes, std::string_view what, std::string_view verb);

/// `raise_memory_error` unless `bytes` fit in memory.
void require_memory(double bytes, std::string_view what, std::string_view verb);

}  // namespace tarvensim_python::binding_kit
