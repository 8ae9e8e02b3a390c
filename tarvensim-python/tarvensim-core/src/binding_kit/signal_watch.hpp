#pragma once

// A native call that may run long lets go of the interpreter lock and stays answerable
// to signals (Ctrl-C): its loops ask a `SignalWatch` between iterations. On the thread
// that made the watch (the main thread is the one whose handlers run) the watch runs
// the interpreter's signal handlers at most once per `kSignalPoll`, taking the lock for
// it; on other threads (the worker pool) it only reads whether one has raised.
//
//   binding_kit::SignalWatch watch;
//   auto result = binding_kit::run_released([&] { return solve(..., watch.check()); });
//   watch.rethrow();   // the handler's exception (KeyboardInterrupt), if one raised

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

#include <pybind11/pybind11.h>

#include "binding_kit/fork_marks.hpp"
#include "binding_kit/interpreter_lock.hpp"

namespace tarvensim_python::binding_kit {

/// The longest a watched call goes without running the signal handlers.
inline constexpr std::chrono::milliseconds kSignalPoll{50};

class SignalWatch {
public:
  /// Made with the interpreter lock held, on the thread whose handlers are to run.
  SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  /// True once a handler has raised. On the watch's own thread it first runs the
  /// handlers when a poll is due. Safe to call from any thread, with or without the lock.
  bool raised();
  /// The watch's own thread, without the lock: runs the handlers now, unless one has
  /// already raised.
  bool poll();
  /// With the lock held: throws the exception a handler left, if one raised.
  void rethrow() const;
  /// `raised` as a plain callable for the native loops.
  std::function<bool()> check() {
    return [this] { return raised(); };
  }

private:
  std::thread::id owner_;
  std::atomic<bool> raised_{false};
  std::chrono::steady_clock::time_point next_poll_;
};

/// Runs `work()` on the calling thread without the interpreter lock (its loops poll a
/// watch made here through `check()`) and returns its result; what it throws is thrown
/// here with the lock held again.
template <class Work>
std::invoke_result_t<Work&> run_released(Work&& work) {
  const ReleasedLock released;
  return work();
}

/// What `run_released_aside` raises in a child forked by a signal handler during it.
inline constexpr const char* kForkedAwayFromWork =
    "this process was forked by a signal handler while the call ran on another thread, which the child does "
    "not have; the call ended without a result";

/// As `run_released`, for work that blocks its thread where no check runs (a loop
/// handed to the worker pool, which the caller only waits for): the work runs on a
/// thread of its own while the calling thread polls `watch` every `kSignalPoll`, and
/// the call returns once the work has ended. When no thread can be started the work
/// runs on the calling thread. In the child of a fork made by a signal handler meanwhile,
/// the work's thread is the parent's alone: the call there raises RuntimeError
/// (`kForkedAwayFromWork`) at once.
template <class Work>
std::invoke_result_t<Work&> run_released_aside(SignalWatch& watch, Work&& work) {
  using Result = std::invoke_result_t<Work&>;
  const ReleasedLock released;
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;
  std::exception_ptr failure;
  std::optional<std::conditional_t<std::is_void_v<Result>, std::monostate, Result>> result;
  const auto body = [&] {
    try {
      if constexpr (std::is_void_v<Result>) {
        work();
        result.emplace();
      } else {
        result.emplace(work());
      }
    } catch (...) {
      failure = std::current_exception();
    }
    const std::lock_guard lock(mutex);
    finished = true;
    ended.notify_one();
  };
  std::thread worker;
  try {
    worker = std::thread(body);
  } catch (const std::system_error&) {
    body();
  }
  {
    const std::uint64_t generation = fork_generation();
    std::unique_lock lock(mutex);
    while (!ended.wait_for(lock, kSignalPoll, [&] { return finished; })) {
      lock.unlock();
      watch.poll();
      if (fork_generation() != generation) {
        // Neither the worker nor the lock it may have held came with the fork.
        if (worker.joinable()) worker.detach();
        throw std::runtime_error(kForkedAwayFromWork);
      }
      lock.lock();
    }
  }
  if (worker.joinable()) worker.join();
  if (failure) std::rethrow_exception(failure);
  if constexpr (!std::is_void_v<Result>) return std::move(*result);
}

/// Runs `work()` without the interpreter lock where it cannot stop midway; once it has
/// returned, runs the signal handlers and throws the exception one raised, else
/// returns its result.
template <class Work>
std::invoke_result_t<Work&> run_released_then_check(Work&& work) {
  if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
    {
      const ReleasedLock released;
      work();
    }
    if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
  } else {
    auto result = [&] {
      const ReleasedLock released;
      return work();
    }();
    if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
    return result;
  }
}

}  // namespace tarvensim_python::binding_kit
