#include "watchdog.hpp"

#include <mutex>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include <pthread.h>
#include <time.h>

#include <unistd.h>

#include "findings.hpp"

namespace tarven_fuzz::driver {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kTimeoutBlock = 64 * 1024;

// A run ends as a hang when the thread running it has spent its time limit on the CPU
// (a loop), or ten times the limit has passed on the clock (a wait that never ends). On
// a busy machine the clock alone would blame inputs for waiting their turn; the
// process's CPU time would count the worker pool's threads too.
constexpr std::int64_t kWaitFactor = 10;

// The running input's limits, read and reported under the lock: the input stays alive
// until `end_watch` has taken it, so a report never reads an input already freed.
std::mutex run_mutex;
std::int64_t run_timeout_ns = 0;  // 0: no input is running
std::int64_t run_start_ns = 0;
std::int64_t run_start_cpu_ns = 0;

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

clockid_t run_clock = CLOCK_PROCESS_CPUTIME_ID;  // the running thread's, once known

std::int64_t run_cpu_ns() {
  timespec time{};
  clock_gettime(run_clock, &time);
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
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
    const std::lock_guard lock(run_mutex);
    if (run_timeout_ns == 0) continue;
    const std::int64_t cpu = run_cpu_ns() - run_start_cpu_ns;
    const std::int64_t wall = now_ns() - run_start_ns;
    if (cpu > run_timeout_ns || wall > kWaitFactor * run_timeout_ns) {
      report_finding("timeout", "hang: the input ran longer than " + std::to_string(run_timeout_ns / 1'000'000) +
                                    " ms (" + std::to_string(cpu / 1'000'000) + " ms on the CPU, " +
                                    std::to_string(wall / 1'000'000) + " ms on the clock)");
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
  pthread_getcpuclockid(pthread_self(), &run_clock);
  std::thread(watch).detach();
}

void watch_run(std::size_t size) {
  const std::int64_t blocks = static_cast<std::int64_t>(size / kTimeoutBlock + 1);
  const std::lock_guard lock(run_mutex);
  run_start_ns = now_ns();
  run_start_cpu_ns = run_cpu_ns();
  run_timeout_ns = std::chrono::nanoseconds(limits.timeout).count() * blocks;
}

void end_watch() {
  const std::lock_guard lock(run_mutex);
  run_timeout_ns = 0;
}

}  // namespace tarven_fuzz::driver
