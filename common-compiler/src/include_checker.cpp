/*
 * Keeps the open files on a mutex-guarded stack: enter pushes, then searches, and the returned
 * guard's destructor pops through leave.
 */
#include "common_compiler/include_checker.hpp"

#include <tarven_utils/path.hpp>
#include <tarven_utils/utf8.hpp>

namespace common_compiler {

IncludeGuard::~IncludeGuard() {
  if (checker_ != nullptr) checker_->leave();
}

std::expected<IncludeGuard, error::CycleIncludeErr> CycleIncludeChecker::enter(const std::filesystem::path& path) {
  std::filesystem::path normalized = tarven_utils::path::normalize_path(path);
  std::lock_guard lock(mutex_);
  stack_.push_back(normalized);
  // The bound leaves out the entry just pushed, which would otherwise match itself.
  for (std::size_t k = 0; k + 1 < stack_.size(); ++k) {
    // path equality compares component by component.
    if (stack_[k] != normalized) continue;
    // With a, b, c open, entering b lists b, c, b.
    std::string chain;
    for (std::size_t i = k; i < stack_.size(); ++i) {
      if (i > k) chain += "\n -> ";
      chain += tarven_utils::text::utf8_lossy(stack_[i].native());
    }
    return std::unexpected(error::CycleIncludeErr{"Cycle include detected:\n" + chain});
  }
  return IncludeGuard(*this);
}

std::vector<std::filesystem::path> CycleIncludeChecker::stack() const {
  std::lock_guard lock(mutex_);
  return stack_;
}

// Pops the newest entry whichever guard calls, so guards must end in reverse order of entry.
void CycleIncludeChecker::leave() {
  std::lock_guard lock(mutex_);
  if (!stack_.empty()) stack_.pop_back();
}

}  // namespace common_compiler
