#pragma once

// The shared queue behind both ends of a channel: a FIFO of items, an optional
// capacity, and the number of live senders and receivers. A send waits while the
// queue is full and a receiver lives; a receive waits while the queue is empty and a
// sender lives. The channel is disconnected once either count reaches zero: receivers
// still take what was queued before, senders fail at once.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <mutex>
#include <optional>
#include <utility>

#include "tarven_utils/fault.hpp"

namespace tarven_utils::channel::detail {

using Clock = std::chrono::steady_clock;

/// How long an operation may wait: not at all, until a deadline, or for ever.
struct Wait {
  enum class Kind { None, Until, Forever } kind = Kind::Forever;
  Clock::time_point deadline{};

  static Wait none() { return {Kind::None, {}}; }
  static Wait until(Clock::time_point at) { return {Kind::Until, at}; }
  static Wait forever() { return {Kind::Forever, {}}; }
  /// `now + timeout`, or for ever when that instant cannot be represented.
  template <class Rep, class Period>
  static Wait within(std::chrono::duration<Rep, Period> timeout) {
    const Clock::time_point now = Clock::now();
    // Compared as seconds in floating point: converting a long timeout to the clock's
    // ticks could overflow.
    const std::chrono::duration<double> room = Clock::time_point::max() - now;
    if (std::chrono::duration<double>(timeout) >= room) return forever();
    return until(now + std::chrono::duration_cast<Clock::duration>(timeout));
  }
};

enum class Failure { Empty, Timeout, Disconnected };

template <class T>
class ChannelCore {
public:
  explicit ChannelCore(std::optional<std::size_t> capacity) : capacity_(capacity) {
    if (capacity_ && *capacity_ == 0) tarven_utils::fault("capacity must be non-zero");
  }

  /// Queues `value` (moved from only on success); on failure the caller keeps it.
  std::optional<Failure> push(T& value, Wait wait) {
    std::unique_lock lock(mutex_);
    const auto ready = [&] { return receivers_ == 0 || !capacity_ || items_.size() < *capacity_; };
    if (!wait_for(not_full_, lock, wait, ready)) return Failure::Timeout;
    if (receivers_ == 0) return Failure::Disconnected;
    items_.push_back(std::move(value));
    lock.unlock();
    not_empty_.notify_one();
    return std::nullopt;
  }

  std::expected<T, Failure> pop(Wait wait) {
    std::unique_lock lock(mutex_);
    const auto ready = [&] { return senders_ == 0 || !items_.empty(); };
    if (!wait_for(not_empty_, lock, wait, ready)) {
      return std::unexpected(wait.kind == Wait::Kind::None ? Failure::Empty : Failure::Timeout);
    }
    if (items_.empty()) return std::unexpected(Failure::Disconnected);
    T value = std::move(items_.front());
    items_.pop_front();
    lock.unlock();
    not_full_.notify_one();
    return value;
  }

  void add_sender() {
    std::lock_guard lock(mutex_);
    ++senders_;
  }
  void add_receiver() {
    std::lock_guard lock(mutex_);
    ++receivers_;
  }

  void drop_sender() {
    {
      std::lock_guard lock(mutex_);
      if (--senders_ > 0) return;
    }
    not_empty_.notify_all();
  }

  /// The last receiver destroys what is still queued, outside the lock: an item may own
  /// the end of another channel (a reply sender) whose release wakes other threads.
  void drop_receiver() {
    std::deque<T> orphaned;
    {
      std::lock_guard lock(mutex_);
      if (--receivers_ > 0) return;
      orphaned.swap(items_);
    }
    not_full_.notify_all();
  }

  bool disconnected() const {
    std::lock_guard lock(mutex_);
    return senders_ == 0 || receivers_ == 0;
  }

  std::size_t len() const {
    std::lock_guard lock(mutex_);
    return items_.size();
  }

private:
  template <class Ready>
  static bool wait_for(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, const Wait& wait,
                       Ready ready) {
    switch (wait.kind) {
      case Wait::Kind::None:
        return ready();
      case Wait::Kind::Until:
        return condition.wait_until(lock, wait.deadline, ready);
      case Wait::Kind::Forever:
        condition.wait(lock, ready);
        return true;
    }
    return ready();
  }

  mutable std::mutex mutex_;
  std::condition_variable not_empty_;
  std::condition_variable not_full_;
  std::deque<T> items_;
  std::optional<std::size_t> capacity_;
  std::size_t senders_ = 1;
  std::size_t receivers_ = 1;
};

}  // namespace tarven_utils::channel::detail
