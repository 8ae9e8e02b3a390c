#pragma once

// Whether an entity is shown. `Visibility` is what was asked for; `InheritedVisibility`
// is the outcome computed in PostUpdate: Hidden hides the entity and its subtree,
// Visible shows it, Inherited follows the parent (a root counts as shown).

#include <tuple>

namespace app_framework::transform {

struct InheritedVisibility {
  bool visible = false;
  bool operator==(const InheritedVisibility&) const = default;
};

struct Visibility {
  enum class Mode { Inherited, Visible, Hidden };
  using Required = std::tuple<InheritedVisibility>;

  Mode mode = Mode::Inherited;
};

}  // namespace app_framework::transform
