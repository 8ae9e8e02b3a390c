/*
 * Keeps runs that advance at their own pace within a bounded distance of each other, all under one
 * mutex.
 */
#include "model/stop_line.hpp"

#include <algorithm>
#include <limits>

namespace tarvensim_python::model {

std::size_t StopLine::join() {
  const std::lock_guard locked(mutex_);
  done_.push_back(0);
  return done_.size() - 1;
}

// With limit 100, done 20, steps 10, slowest 15 and lead 8, the target is min(100, 30, 23) = 23.
std::size_t StopLine::claim(std::size_t run, std::size_t done, std::size_t steps, std::size_t lead) {
  std::unique_lock locked(mutex_);
  done_[run] = done;
  moved_.notify_all();
  for (;;) {
    // Recomputed after every wake, since `stop` may have lowered the limit or the slowest run
    // moved on.
    const std::size_t target = std::min({limit_, done + steps, slowest() + lead});
    if (done >= limit_) {
      // An ended run holds no one back.
      done_[run] = std::numeric_limits<std::size_t>::max();
      moved_.notify_all();
      return done;
    }
    if (target > done) {
      furthest_ = std::max(furthest_, target);
      return target;
    }
    moved_.wait(locked);
  }
}

void StopLine::stop() {
  const std::lock_guard locked(mutex_);
  limit_ = furthest_;
  moved_.notify_all();
}

std::size_t StopLine::limit() const {
  const std::lock_guard locked(mutex_);
  return limit_;
}

// Needs `mutex_` held and at least one joined run.
std::size_t StopLine::slowest() const { return *std::min_element(done_.begin(), done_.end()); }

}  // namespace tarvensim_python::model
