#pragma once

// One actuator's row of the actuator list: "{name}:", then a slider over its control
// range, or, without one, an unbounded drag value of speed 1.

#include <optional>
#include <string_view>

#include "velkora_scene_descriptor/physics/range.hpp"

namespace render_toolkit::ui::actuator {

/// Draws the row inside the caller's horizontal layout; whether `value` changed. The
/// widgets take their ImGui ids from `name`, so rows of one list need distinct names
/// or ID scopes of their own.
bool draw_actuator_row(std::string_view name, const std::optional<velkora_scene_descriptor::physics::Range>& ctrlrange,
                       float& value);

}  // namespace render_toolkit::ui::actuator
