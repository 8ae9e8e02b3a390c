#pragma once

// The scenes panel's keyframe list: the entries shown and the one selected, refilled by
// every spawn of a simulated world; and its request to load one of them.

#include <cstddef>
#include <string>
#include <vector>

#include "tarven_utils/type_name.hpp"

namespace tarvenapp::ui::scenes {

/// Resource; optional.
struct KeyframeConfig {
  /// One per keyframe of the model: its name, or its index in decimal when unnamed.
  std::vector<std::string> keyframes;
  std::size_t selected = 0;
  bool operator==(const KeyframeConfig&) const = default;
};

/// Triggered on the world: load keyframe `index` of the model's list.
struct LoadKeyframeEvent {
  std::size_t index = 0;
};

}  // namespace tarvenapp::ui::scenes

TARVEN_TYPE_NAME(tarvenapp::ui::scenes::KeyframeConfig, "tarvenapp::ui::scenes::KeyframeConfig");
TARVEN_TYPE_NAME(tarvenapp::ui::scenes::LoadKeyframeEvent, "tarvenapp::ui::scenes::LoadKeyframeEvent");
