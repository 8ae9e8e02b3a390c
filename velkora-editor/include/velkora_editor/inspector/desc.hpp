#pragma once

// The controls a program outside the editor adds to a view: push buttons and on/off
// toggles, each with an id its owner chose, unique among the controls it adds.

#include <cstdint>
#include <string>
#include <variant>

namespace velkora_editor::inspector::desc {

struct Toggle {
  std::string label;
  /// Shown until the user changes it.
  bool default_value = false;
  std::uint64_t ctrl_id = 0;
};

struct Button {
  std::string label;
  std::uint64_t ctrl_id = 0;
};

using UIControl = std::variant<Toggle, Button>;

inline std::uint64_t ctrl_id(const UIControl& control) {
  return std::visit([](const auto& c) { return c.ctrl_id; }, control);
}

}  // namespace velkora_editor::inspector::desc
