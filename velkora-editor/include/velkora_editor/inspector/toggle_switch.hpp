#pragma once

// An on/off switch shaped like a pill, 2h × h for ImGui's frame height h (20 with the
// editor style), whose knob slides as the value changes.

#include <string_view>

namespace velkora_editor::inspector::toggle_switch {

/// Animation time of the knob from one end to the other, in seconds.
inline constexpr float animation_seconds = 0.1f;

/// Draws the switch for `on` with the ImGui id `id` and flips `on` when clicked;
/// whether it flipped. The last item is the switch.
bool toggle_ui(std::string_view id, bool& on);

}  // namespace velkora_editor::inspector::toggle_switch
