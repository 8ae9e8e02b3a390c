#pragma once

#include "tarven_utils/fault.hpp"

namespace tarven_utils::mem {

namespace detail {
/// The fault of a second borrow, out of line so that a borrow's path stays short.
[[noreturn, gnu::cold, gnu::noinline]] inline void fault_already_borrowed() { fault("already borrowed"); }
}  // namespace detail

/// Owns a value and hands out at most one exclusive borrow of it at a time.
///
/// This is a same-thread re-entrancy check, not a lock: a second borrow while the
/// first is alive is a programming error and faults with "already borrowed".
template <class T>
class ExclusiveCell {
public:
  /// The live borrow; ends when it is destroyed.
  class Borrow {
  public:
    explicit Borrow(ExclusiveCell& cell) : cell_(cell) {
      if (cell_.borrowed_) [[unlikely]] detail::fault_already_borrowed();
      cell_.borrowed_ = true;
    }
    ~Borrow() { cell_.borrowed_ = false; }
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;

    T& operator*() const { return cell_.value_; }
    T* operator->() const { return &cell_.value_; }

  private:
    ExclusiveCell& cell_;
  };

  ExclusiveCell() = default;
  ExclusiveCell(const ExclusiveCell&) = delete;
  ExclusiveCell& operator=(const ExclusiveCell&) = delete;

  /// Borrows the value exclusively; faults with "already borrowed" while another
  /// borrow is alive.
  Borrow borrow() { return Borrow(*this); }

private:
  T value_{};
  bool borrowed_ = false;
};

}  // namespace tarven_utils::mem
