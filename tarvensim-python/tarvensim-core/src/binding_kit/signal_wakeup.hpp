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

namespace tarvensim_python::binding_kit {

class SignalWakeup {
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

private:
  int read_end_ = -1;
  int write_end_ = -1;
  int previous_ = -1;
  std::string received_;
};

}  // namespace tarvensim_python::binding_kit
