#include "watchdog.hpp"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "findings.hpp"

namespace tarven_fuzz::driver {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kTimeoutBlock = 64 * 1024;

std::atomic<std::int64_t> run_deadline_ns{0};  // 0: no input is running

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages_total = 0;
  std::size_t pages_resident = 0;
  statm >> pages_total >> pages_resident;
  return pages_resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

WatchdogLimits limits;

void watch() {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::int64_t deadline = run_deadline_ns.load();
    if (deadline != 0 && now_ns() > deadline) {
      report_finding("timeout", "hang: the input ran longer than " + std::to_string(limits.timeout.count()) + " ms");
    }
    if (const std::size_t rss = resident_bytes(); rss > limits.rss_limit_bytes) {
      report_finding("oom", "out of memory: resident " + std::to_string(rss >> 20) + " MiB over the limit of " +
                                std::to_string(limits.rss_limit_bytes >> 20) + " MiB");
    }
  }
}

}  // namespace

void start_watchdog(WatchdogLimits chosen) {
  limits = chosen;
  std::thread(watch).detach();
}

void watch_run(std::size_t size) {
  const std::int64_t blocks = static_cast<std::int64_t>(size / kTimeoutBlock + 1);
  const std::int64_t timeout_ns = std::chrono::nanoseconds(limits.timeout).count() * blocks;
  run_deadline_ns.store(now_ns() + timeout_ns);
}

void end_watch() { run_deadline_ns.store(0); }

}  // namespace tarven_fuzz::driver
