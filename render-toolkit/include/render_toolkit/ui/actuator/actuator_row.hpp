#pragma once

// One actuator's row of the actuator list: "{name}:", then a slider over its control
// range, or, without one, an unbounded drag value of speed 1.

#include <optional>
#include <string_view>

#include "velkora_scene_descriptor/physics/range.hpp"

namespace render_toolkit::ui::actuator {

/// Draws the row on one line of the available width; whether `value` changed. Every
/// row's widget has the same ImGui id, so each row needs an ID scope of its own (the
/// list pushes the actuator's index). A range open at one end, which ImGui's slider
/// cannot cover, gets a drag value held within it.
bool draw_actuator_row(std::string_view name, const std::optional<velkora_scene_descriptor::physics::Range>& ctrlrange,
                       float& value);

}  // namespace render_toolkit::ui::actuator
