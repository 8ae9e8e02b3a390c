/*
 * Turns the workspace's error variants into text, passing on the wrapped error's own words where a
 * view failed to materialize.
 */
#include "velkora_editor/workspace/workspace_errors.hpp"

#include <fmt/format.h>

namespace velkora_editor::workspace {

std::string MaterializeLayoutError::message() const {
  if (const auto* view = std::get_if<View>(&case_)) return view->error.message();
  // With View ruled out, the variant must hold DuplicateViewId; std::get would throw for any
  // further case added without a branch here.
  return fmt::format("ViewId `{}` occurs more than once in the layout", std::get<DuplicateViewId>(case_).id);
}

std::string MaterializeLayoutError::debug_text() const {
  if (const auto* view = std::get_if<View>(&case_)) return fmt::format("View({})", view->error.debug_text());
  return fmt::format("DuplicateViewId({})", std::get<DuplicateViewId>(case_).id.debug_text());
}

std::string ViewLifecycleError::message() const {
  // The last branch takes whatever alternative is left and reads its `identity`, so a new error
  // type without that member fails to compile until it gets a branch.
  return std::visit(
      [](const auto& error) -> std::string {
        using E = std::decay_t<decltype(error)>;
        if constexpr (std::is_same_v<E, Materialize>)
          return error.error.message();
        else if constexpr (std::is_same_v<E, ExpectedViewLeaf>)
          return "expected a ViewerLayout View leaf";
        else if constexpr (std::is_same_v<E, DockTargetUnavailable>)
          return fmt::format("dock target `{}` is not available", error.target.debug_text());
        else
          return fmt::format("View identity `{}` is not registered", error.identity);
      },
      case_);
}

}  // namespace velkora_editor::workspace
