#pragma once

// Running a piece of work we cannot trust not to crash, hang or exhaust memory (a
// third-party importer fed outside input) in a child process, so that whatever happens
// to it ends as an error of the call. The child is a helper program of ours, started
// with posix_spawn: a process whose other threads run (the worker pool, a caller's) must
// not fork, as the child of a fork may find a lock held for ever by a thread it does not
// have.

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace common_compiler::mesh {

struct ChildLimits {
  /// Processor time, after which the child is stopped.
  std::chrono::seconds cpu;
  /// Time on the clock, after which the child is killed (a child that waits forever).
  std::chrono::seconds wall;
  /// Memory the child may add to what it has when it starts.
  std::size_t memory_bytes;
};

/// Starts `program`, a helper that serves one request with `serve_child_request`
/// (importer/child_request.hpp), sends it `request` and returns its reply. The child has
/// no descriptor of this process's but its channel (standard streams on /dev/null), no
/// blocked signal and every signal's default action; it sets its limits itself, from its
/// arguments. Fails with the reason the child produced no reply: "crashed (signal {n})",
/// "used more than {s} s of processor time", "did not finish within {s} s", "ran out of
/// its {m} MiB of memory", "failed: {what}" for an exception leaving the work, "ended with
/// status {n}", or "could not be started: {program}: {why}". The child's limits are
/// lowered within the hard limits this process has ("failed: cannot limit its resources:
/// {why}" when the system refuses, the work not run); where a hard limit is below the one
/// wanted, the child runs within it.
std::expected<std::string, std::string> run_in_child(const ChildLimits& limits, const std::filesystem::path& program,
                                                     std::string_view request);

}  // namespace common_compiler::mesh
