#pragma once

// Bounded lock-free multi-producer multi-consumer FIFO queue (Vyukov's ring).
//
// Every cell carries a sequence number that tells producers and consumers whose
// turn it is. With positions counted from 0 without wrapping (64 bits), the cell of
// position p is buffer[p mod capacity] and
//   sequence == p        the cell is free for the producer of position p;
//   sequence == p + 1    it holds the value of position p for its consumer;
// a consumer hands the cell to the next lap by storing p + capacity. A producer or
// consumer claims its position with one compare-and-swap on the tail or head, so
// no lock is ever taken. The memory is allocated once, at construction.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "tarven_utils/fault.hpp"

namespace velkora_profiler {

template <class T>
class BoundedQueue {
public:
  /// Faults with "capacity must be non-zero" for a capacity of 0.
  explicit BoundedQueue(std::size_t capacity) : capacity_(capacity) {
    if (capacity == 0) tarven_utils::fault("capacity must be non-zero");
    cells_ = std::make_unique<Cell[]>(capacity);
    for (std::size_t i = 0; i < capacity; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
  }

  BoundedQueue(const BoundedQueue&) = delete;
  BoundedQueue& operator=(const BoundedQueue&) = delete;

  /// Appends `value`; when the queue is full the oldest value is taken out and
  /// dropped to make room, so the queue always keeps the newest values.
  void force_push(T value) {
    while (!try_push(value)) (void)pop();
  }

  /// Takes out the oldest value, or nothing when the queue is empty.
  std::optional<T> pop() {
    std::uint64_t pos = head_.load(std::memory_order_relaxed);
    for (;;) {
      Cell& cell = cells_[pos % capacity_];
      const std::uint64_t sequence = cell.sequence.load(std::memory_order_acquire);
      if (sequence == pos + 1) {
        if (head_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
          std::optional<T> value(std::move(cell.value));
          cell.value.reset();
          cell.sequence.store(pos + capacity_, std::memory_order_release);
          return value;
        }
      } else if (sequence < pos + 1) {
        return std::nullopt;  // the cell's producer has not come yet: empty
      } else {
        pos = head_.load(std::memory_order_relaxed);  // another consumer took it
      }
    }
  }

  std::size_t capacity() const { return capacity_; }

  /// The number of values held (a snapshot while others push and pop).
  std::size_t len() const {
    const std::uint64_t head = head_.load(std::memory_order_acquire);
    const std::uint64_t tail = tail_.load(std::memory_order_acquire);
    return tail > head ? static_cast<std::size_t>(tail - head) : 0;
  }

private:
  struct Cell {
    std::atomic<std::uint64_t> sequence{0};
    std::optional<T> value;
  };

  /// Appends `value` (moving from it) unless the queue is full.
  bool try_push(T& value) {
    std::uint64_t pos = tail_.load(std::memory_order_relaxed);
    for (;;) {
      Cell& cell = cells_[pos % capacity_];
      const std::uint64_t sequence = cell.sequence.load(std::memory_order_acquire);
      if (sequence == pos) {
        if (tail_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
          cell.value.emplace(std::move(value));
          cell.sequence.store(pos + 1, std::memory_order_release);
          return true;
        }
      } else if (sequence < pos) {
        return false;  // the cell still holds the previous lap's value: full
      } else {
        pos = tail_.load(std::memory_order_relaxed);  // another producer took it
      }
    }
  }

  std::size_t capacity_;
  std::unique_ptr<Cell[]> cells_;
  alignas(64) std::atomic<std::uint64_t> head_{0};
  alignas(64) std::atomic<std::uint64_t> tail_{0};
};

}  // namespace velkora_profiler
