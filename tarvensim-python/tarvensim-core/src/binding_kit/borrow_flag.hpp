#pragma once

// The borrow flag every object of a draft class carries: one machine word changed
// only by atomic read-modify-write operations. 0 is free, n > 0 counts shared
// borrows, all ones marks one exclusive borrow. Readers (getters, conversions to the
// native record) borrow shared; setters borrow exclusively. It catches re-entrant use
// on one thread, such as a draft read while its own setter holds it.
//
// In the child of a fork the borrows of the parent's other threads are gone with them:
// a flag first used after a fork starts free (it keeps the fork count it last saw), and
// a borrow taken before the fork gives nothing back after it.

#include <atomic>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "binding_kit/fork_marks.hpp"

namespace tarvensim_python::binding_kit {

/// A borrow refused; reaches Python as RuntimeError with the message, which no path
/// wrapping changes.
class BorrowConflict : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class BorrowFlag {
public:
  static constexpr std::uintptr_t kExclusive = std::numeric_limits<std::uintptr_t>::max();

  BorrowFlag() = default;
  // A moved or copied value starts free: the flag belongs to one object.
  BorrowFlag(const BorrowFlag&) noexcept {}
  BorrowFlag& operator=(const BorrowFlag&) noexcept { return *this; }

  /// Raises BorrowConflict "Already mutably borrowed" while an exclusive borrow is held.
  void acquire_shared() {
    forget_borrows_of_a_parent();
    std::uintptr_t current = state_.load(std::memory_order_relaxed);
    do {
      if (current == kExclusive) throw BorrowConflict("Already mutably borrowed");
    } while (!state_.compare_exchange_weak(current, current + 1, std::memory_order_acquire,
                                           std::memory_order_relaxed));
  }
  void release_shared() { state_.fetch_sub(1, std::memory_order_release); }

  /// Raises BorrowConflict "Already borrowed" while any borrow is held.
  void acquire_exclusive() {
    forget_borrows_of_a_parent();
    std::uintptr_t expected = 0;
    if (!state_.compare_exchange_strong(expected, kExclusive, std::memory_order_acquire, std::memory_order_relaxed)) {
      throw BorrowConflict("Already borrowed");
    }
  }
  void release_exclusive() { state_.store(0, std::memory_order_release); }

private:
  /// Frees the flag on its first use after a fork: the borrows then held were the
  /// parent's. (The first use in a child is under the interpreter lock.)
  void forget_borrows_of_a_parent() {
    const std::uint64_t now = fork_generation();
    if (generation_.load(std::memory_order_relaxed) == now) return;
    state_.store(0, std::memory_order_relaxed);
    generation_.store(now, std::memory_order_relaxed);
  }

  std::atomic<std::uintptr_t> state_{0};
  std::atomic<std::uint64_t> generation_{fork_generation()};
};

/// A shared borrow held for a scope.
class SharedBorrow {
public:
  explicit SharedBorrow(BorrowFlag& flag) : flag_(flag), generation_(fork_generation()) { flag_.acquire_shared(); }
  ~SharedBorrow() {
    if (generation_ == fork_generation()) flag_.release_shared();
  }
  SharedBorrow(const SharedBorrow&) = delete;
  SharedBorrow& operator=(const SharedBorrow&) = delete;

private:
  BorrowFlag& flag_;
  std::uint64_t generation_;
};

/// An exclusive borrow held for a scope.
class ExclusiveBorrow {
public:
  explicit ExclusiveBorrow(BorrowFlag& flag) : flag_(flag), generation_(fork_generation()) {
    flag_.acquire_exclusive();
  }
  ~ExclusiveBorrow() {
    if (generation_ == fork_generation()) flag_.release_exclusive();
  }
  ExclusiveBorrow(const ExclusiveBorrow&) = delete;
  ExclusiveBorrow& operator=(const ExclusiveBorrow&) = delete;

private:
  BorrowFlag& flag_;
  std::uint64_t generation_;
};

}  // namespace tarvensim_python::binding_kit
