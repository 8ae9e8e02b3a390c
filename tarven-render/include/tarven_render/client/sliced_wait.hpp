#pragma once

// The client's long waits (a queued frame, a launch's reply, the export buffers, the
// captures) run in short slices; between two slices the client asks its caller whether
// to go on, so that an interrupt (Ctrl-C in a script) ends a wait of seconds at once.
//
//   const auto outcome = wait_in_slices(deadline, interrupted, [&](Clock::time_point until) {
//     got = receiver.recv_deadline(until);
//     return got || got.error() == tarven_utils::channel::RecvTimeoutError::Disconnected;   // finished?
//   });

#include <chrono>
#include <functional>
#include <optional>

#include "tarven_utils/channel/channel.hpp"

namespace tarven_render::client {

using Clock = tarven_utils::channel::Clock;

/// Asked between the slices of a wait; true gives the wait up. It runs on the waiting
/// thread.
using InterruptCheck = std::function<bool()>;

/// The longest a wait goes without asking its interrupt check.
inline constexpr std::chrono::milliseconds kWaitSlice{50};

enum class WaitOutcome { Finished, TimedOut, Interrupted };

/// Runs `attempt(until)`, `until` at most one slice ahead and never past `deadline`,
/// until it says it finished (true). After a slice that did not finish, the wait ends
/// TimedOut once `deadline` has passed, else Interrupted when `interrupted` says so.
template <class Attempt>
WaitOutcome wait_in_slices(Clock::time_point deadline, const InterruptCheck& interrupted, Attempt&& attempt) {
  for (;;) {
    const Clock::time_point now = Clock::now();
    const Clock::time_point until = deadline - now > kWaitSlice ? now + kWaitSlice : deadline;
    if (attempt(until)) return WaitOutcome::Finished;
    if (Clock::now() >= deadline) return WaitOutcome::TimedOut;
    if (interrupted && interrupted()) return WaitOutcome::Interrupted;
  }
}

/// The next item of `receiver` by `deadline`, or the receive's error, received in
/// slices; none when the wait was interrupted.
template <class Receiver>
auto recv_in_slices(const Receiver& receiver, Clock::time_point deadline, const InterruptCheck& interrupted)
    -> std::optional<decltype(receiver.recv_deadline(deadline))> {
  decltype(receiver.recv_deadline(deadline)) got = std::unexpected(tarven_utils::channel::RecvTimeoutError::Timeout);
  const WaitOutcome outcome = wait_in_slices(deadline, interrupted, [&](Clock::time_point until) {
    got = receiver.recv_deadline(until);
    return got.has_value() || got.error() == tarven_utils::channel::RecvTimeoutError::Disconnected;
  });
  if (outcome == WaitOutcome::Interrupted) return std::nullopt;
  return got;
}

}  // namespace tarven_render::client
