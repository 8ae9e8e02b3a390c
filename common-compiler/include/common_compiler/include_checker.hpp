#pragma once

// The include stack of one load: the files being expanded at the moment, outermost
// first. Entering a file that is already open further up refuses it, so a chain of
// includes that returns to one of its own files is found before it loops.

#include "common_compiler/error.hpp"

#include <expected>
#include <filesystem>
#include <mutex>
#include <vector>

namespace common_compiler {

class CycleIncludeChecker;

/// Receipt of one successful `enter`; its release removes the last entry.
class IncludeGuard {
public:
  IncludeGuard(const IncludeGuard&) = delete;
  IncludeGuard& operator=(const IncludeGuard&) = delete;
  IncludeGuard(IncludeGuard&& other) noexcept : checker_(other.checker_) { other.checker_ = nullptr; }
  IncludeGuard& operator=(IncludeGuard&&) = delete;
  ~IncludeGuard();

private:
  friend class CycleIncludeChecker;
  explicit IncludeGuard(CycleIncludeChecker& checker) : checker_(&checker) {}
  CycleIncludeChecker* checker_;
};

class CycleIncludeChecker {
public:
  /// Pushes `path` (normalised lexically) and returns its guard, or fails with
  /// "Cycle include detected:\n{}", the chain from the earlier occurrence to the new
  /// entry joined with "\n -> ". On failure the entry stays: the load is abandoned.
  std::expected<IncludeGuard, error::CycleIncludeErr> enter(const std::filesystem::path& path);

  /// The open files, outermost first.
  std::vector<std::filesystem::path> stack() const;

private:
  friend class IncludeGuard;
  void leave();

  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> stack_;
};

}  // namespace common_compiler
