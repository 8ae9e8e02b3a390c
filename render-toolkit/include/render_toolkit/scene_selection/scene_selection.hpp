#pragma once

// The selection state of scene entities and the messages that change it. An entity is
// selectable when it carries ScenePickSelection; that flag is written only from Select
// and Deselect messages, each in the picking facility's pointer-event envelope (target,
// pointer id, pointer location and the hit of the press or click that caused it).

#include <tuple>

#include "app_framework/picking/events.hpp"
#include "render_toolkit/scene_selection/scene_pick_selection.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::scene_selection {

/// A press on this entity keeps the others selected (gizmos and handles that act on the
/// current selection).
struct NoDeselect {
  static constexpr auto fields() { return std::tuple<>(); }
};

/// Whether multi-selection is active for a pointer; every new pointer gets it, off.
struct PointerMultiselect {
  bool is_multiselect = false;
  bool operator==(const PointerMultiselect&) const = default;
};

/// Payloads of the selection messages, sent as picking::Pointer<Select> and
/// picking::Pointer<Deselect>.
struct Select {
  static constexpr auto fields() { return std::tuple<>(); }
};
struct Deselect {
  static constexpr auto fields() { return std::tuple<>(); }
};

}  // namespace render_toolkit::scene_selection

TARVEN_TYPE_NAME(render_toolkit::scene_selection::NoDeselect, "render_toolkit::scene_selection::NoDeselect");
TARVEN_TYPE_NAME(render_toolkit::scene_selection::PointerMultiselect,
                 "render_toolkit::scene_selection::PointerMultiselect");
TARVEN_TYPE_NAME(render_toolkit::scene_selection::Select, "render_toolkit::scene_selection::Select");
TARVEN_TYPE_NAME(render_toolkit::scene_selection::Deselect, "render_toolkit::scene_selection::Deselect");
