#pragma once

// A user control as a script describes it, before the client gives it an id.

#include <cstdint>
#include <string>
#include <variant>

#include "velkora_editor/inspector/desc.hpp"

namespace tarven_render::gui {

struct ButtonType {
  std::string label;
};

struct ToggleType {
  std::string label;
  /// The value shown until the user changes it.
  bool default_value = false;
};

using UIType = std::variant<ButtonType, ToggleType>;

/// The editor's record of `type` under `ctrl_id`.
velkora_editor::inspector::desc::UIControl with_id(UIType type, std::uint64_t ctrl_id);

}  // namespace tarven_render::gui
