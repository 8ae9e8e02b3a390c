#pragma once

// In-use marks across fork(). The child of a fork has only the thread that forked: the
// marks that the parent's other threads held (a step's writer flag, the use counts of
// calls running without the interpreter lock) would stay set there for ever. Every
// object holding such marks registers here; the child clears them all, and a guard
// taken before the fork lets go of nothing after it, as the marks it took are gone.

#include <atomic>
#include <cstdint>

namespace tarvensim_python::binding_kit {

/// An object whose in-use marks the child of a fork clears. Registered for its whole
/// life; its address must not change (hold it behind a pointer).
class ForkClearedMarks {
public:
  ForkClearedMarks();
  virtual ~ForkClearedMarks();
  ForkClearedMarks(const ForkClearedMarks&) = delete;
  ForkClearedMarks& operator=(const ForkClearedMarks&) = delete;

  /// Runs in the child, on its only thread, with no guard of another thread alive.
  virtual void clear_in_child() = 0;

private:
  friend struct ForkMarkList;
  ForkClearedMarks* prev_ = nullptr;
  ForkClearedMarks* next_ = nullptr;
};

namespace detail {
/// Forks since the module was loaded, raised in each child. Constant-initialised and
/// trivially destroyed: read inline with no construction guard, and readable while
/// static destructors run.
inline std::atomic<std::uint64_t> forks_made{0};
}  // namespace detail

/// How many forks separate this process from the one a guard was taken in: a guard
/// releases its mark only when the count is the one it saw when it took the mark.
inline std::uint64_t fork_generation() { return detail::forks_made.load(std::memory_order_relaxed); }

}  // namespace tarvensim_python::binding_kit
