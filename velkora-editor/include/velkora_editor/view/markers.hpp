#pragma once

// The components any view instance's entity may carry. All four are reflected
// components, so a declaration can list them (ViewComponents) and materialise them.

#include <tuple>

#include "app_framework/reflect/reflect.hpp"
#include "app_framework/reflect/type_registry.hpp"
#include "tarven_utils/type_name.hpp"

namespace velkora_editor::view {

/// Per-instance visibility requested by the Editor lifecycle API.
struct ViewVisibility {
  bool visible = true;
  bool operator==(const ViewVisibility&) const = default;
  static constexpr auto fields() {
    return std::make_tuple(app_framework::reflect::field("0", &ViewVisibility::visible));
  }
};

/// The instance's pane is being drawn.
struct ViewActive {
  bool operator==(const ViewActive&) const = default;
  static constexpr auto fields() { return std::tuple<>(); }
};

/// The pointer is over the instance's pane.
struct ViewHovered {
  bool operator==(const ViewHovered&) const = default;
  static constexpr auto fields() { return std::tuple<>(); }
};

/// The instance owns pointer and keyboard input; at most one view entity carries it.
struct ViewInputOwner {
  bool operator==(const ViewInputOwner&) const = default;
  static constexpr auto fields() { return std::tuple<>(); }
};

/// Registers the four as components (and bool, ViewVisibility's field); the static
/// type list does the same when the program loads.
void register_view_markers(app_framework::reflect::TypeRegistry& registry);

}  // namespace velkora_editor::view

TARVEN_TYPE_NAME(velkora_editor::view::ViewVisibility, "velkora_editor::view::ViewVisibility");
TARVEN_TYPE_NAME(velkora_editor::view::ViewActive, "velkora_editor::view::ViewActive");
TARVEN_TYPE_NAME(velkora_editor::view::ViewHovered, "velkora_editor::view::ViewHovered");
TARVEN_TYPE_NAME(velkora_editor::view::ViewInputOwner, "velkora_editor::view::ViewInputOwner");
