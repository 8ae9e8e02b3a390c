#pragma once

// How a loop that runs without the interpreter lock on the main thread learns that a
// signal wants its Python handler, without taking the lock back to ask: the
// interpreter's own signal handler writes the signal's number to its wake-up file
// descriptor, which this object points at a pipe of its own while it lives. Taking the
// lock costs a busy Python thread's whole switch interval (5 ms); reading an empty
// pipe costs a system call.
//
//   binding_kit::SignalWakeup wakeup;                    // lock held, main thread
//   { released; while (...) { work(); if (wakeup.pending() && binding_kit::signal_raised()) break; } }

#include <string>
#include <thread>

#include "binding_kit/fork_marks.hpp"

namespace tarvensim_python::binding_kit {

/// In the child of a fork made by another thread while one lives, its thread is the
/// parent's alone: the child closes the pipe and, once the interpreter runs again there
/// (see `restore_signal_wakeup_in_children`), points it back at the previous descriptor.
class SignalWakeup final : public ForkClearedMarks {
public:
  /// With the interpreter lock held, on the main thread. Should the pipe not be made,
  /// `pending` is always true (every check then asks the interpreter).
  SignalWakeup();
  /// With the interpreter lock held: the previous wake-up descriptor is set again and
  /// given the signal numbers that came meanwhile (an event loop's self-pipe learns of
  /// them as if it had been there).
  ~SignalWakeup();
  SignalWakeup(const SignalWakeup&) = delete;
  SignalWakeup& operator=(const SignalWakeup&) = delete;

  /// Without the lock, by one thread at a time (the one that made it, or a worker while
  /// that one waits for it): whether a signal came since the last call.
  bool pending();

  void clear_in_child() override;

private:
  std::thread::id owner_ = std::this_thread::get_id();
  int read_end_ = -1;
  int write_end_ = -1;
  int previous_ = -1;
  std::string received_;
};

/// Registers, once at import, the interpreter's after-fork step in the child that sets
/// the wake-up descriptor a `SignalWakeup` of the parent's other thread had replaced.
void restore_signal_wakeup_in_children();

}  // namespace tarvensim_python::binding_kit
