#pragma once

// Running a piece of work we cannot trust not to crash, hang or exhaust memory (a
// third-party importer fed outside input) in a forked child process, so that whatever
// happens to it ends as an error of the call.

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace common_compiler::mesh {

struct ChildLimits {
  /// Processor time, after which the child is stopped.
  std::chrono::seconds cpu;
  /// Time on the clock, after which the child is killed (a child that waits forever).
  std::chrono::seconds wall;
  /// Memory the child may add to what it shares with its parent at the fork.
  std::size_t memory_bytes;
};

/// Runs `work` in a child process forked from this one and returns its result. The
/// child only runs `work`, sends its bytes back through a pipe and ends without running
/// exit handlers; its output streams go to /dev/null. Fails with the reason the child
/// produced no result: "crashed (signal {n})", "used more than {s} s of processor time",
/// "did not finish within {s} s", "ran out of its {m} MiB of memory", "failed: {what}" for
/// an exception leaving `work`, "ended with status {n}", or "could not be started: {why}".
/// The child's limits are lowered within the hard limits this process has ("failed:
/// cannot limit its resources: {why}" when the system refuses, `work` not run); where
/// a hard limit is below the one wanted, the child runs within it.
std::expected<std::string, std::string> run_in_child(const ChildLimits& limits, const std::function<std::string()>& work);

}  // namespace common_compiler::mesh
