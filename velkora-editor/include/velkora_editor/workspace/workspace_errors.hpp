#pragma once

// The errors of building a workspace from a layout and of its lifecycle operations.

#include <string>
#include <variant>

#include "velkora_editor/view/materialize_view.hpp"
#include "velkora_editor/view/view_id.hpp"
#include "velkora_editor/view/view_identity.hpp"
#include "velkora_editor/workspace/viewer_command.hpp"

namespace velkora_editor::workspace {

class MaterializeLayoutError {
 public:
  struct View {
    view::MaterializeViewError error;
  };
  struct DuplicateViewId {
    view::ViewId id;
  };
  using Case = std::variant<View, DuplicateViewId>;

  MaterializeLayoutError(Case error) : case_(std::move(error)) {}
  const Case& get() const { return case_; }
  /// The view's error, or "ViewId `7` occurs more than once in the layout".
  std::string message() const;
  /// "View(…)" or "DuplicateViewId(ViewId(7))".
  std::string debug_text() const;

 private:
  Case case_;
};

class ViewLifecycleError {
 public:
  struct Materialize {
    view::MaterializeViewError error;
  };
  struct ExpectedViewLeaf {};
  struct DockTargetUnavailable {
    DockTarget target;
  };
  struct IdentityNotRegistered {
    view::ViewIdentity identity;
  };
  using Case = std::variant<Materialize, ExpectedViewLeaf, DockTargetUnavailable, IdentityNotRegistered>;

  ViewLifecycleError(Case error) : case_(std::move(error)) {}
  const Case& get() const { return case_; }
  /// The view's error, "expected a ViewerLayout View leaf", "dock target `{}` is not
  /// available" or "View identity `{}` is not registered".
  std::string message() const;

 private:
  Case case_;
};

}  // namespace velkora_editor::workspace
