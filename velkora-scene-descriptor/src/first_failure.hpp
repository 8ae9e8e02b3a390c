#pragma once

#include <expected>
#include <string>

namespace velkora_scene_descriptor {

/// Runs the checks in order and returns the first failure, or success when all pass; the
/// checks after a failure are not run.
template <class... Check>
std::expected<void, std::string> first_failure(Check&&... checks) {
  std::expected<void, std::string> result;
  (void)((result = checks()).has_value() && ...);
  return result;
}

}  // namespace velkora_scene_descriptor
