#pragma once

// Picking: which entity each pointer is over, and the pointer events that follow from
// it. It runs in PreUpdate after the input set, in these sets in this order:
//   PickingInput      pointers take this frame's input (the mouse from the windows'
//                     cursors and the mouse buttons)
//   PickingBackend    backends cast rays and write PointerHits
//   PickingHover      the hover maps, the pointer events, the interaction states
//   PickingPostHover  for what reacts to this frame's events
//   PickingLast
// Backends are plug-ins of their own (MeshPickingPlugin).

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::picking {

inline constexpr const char* PickingInput = "PickingInput";
inline constexpr const char* PickingBackend = "PickingBackend";
inline constexpr const char* PickingHover = "PickingHover";
inline constexpr const char* PickingPostHover = "PickingPostHover";
inline constexpr const char* PickingLast = "PickingLast";

class PickingPlugin final : public app::Plugin {
public:
  void build(app::App& app) override;
};

}  // namespace app_framework::picking

TARVEN_TYPE_NAME(app_framework::picking::PickingPlugin, "app_framework::picking::PickingPlugin");
