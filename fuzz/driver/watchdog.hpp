#pragma once

// A thread that ends the process when one input runs too long (a hang: its time limit
// spent on the CPU, or ten times the limit on the clock) or the process's resident
// memory passes a limit, saving the input as a finding.

#include <chrono>
#include <cstddef>

namespace tarven_fuzz::driver {

struct WatchdogLimits {
  /// For an input of up to 64 KiB; a longer input gets the time once per 64 KiB begun.
  std::chrono::milliseconds timeout{1000};
  std::size_t rss_limit_bytes = std::size_t{2048} << 20;
};

/// Starts the thread (once per process); the calling thread is the one that runs inputs.
void start_watchdog(WatchdogLimits limits);

/// Brackets the run of one input of `size` bytes; the input must live until `end_watch`
/// returns (memory is checked only while an input runs).
void watch_run(std::size_t size);
void end_watch();

}  // namespace tarven_fuzz::driver
