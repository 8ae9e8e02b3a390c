#pragma once

// The application's two per-frame schedules, run right after the engine's `Update`:
// `MultibodyUpdate` ticks the simulation and moves the visuals, `PostMultibodyUpdate`
// reads the result (lidar clouds, performance report).

#include <string_view>

namespace tarvenapp::update {

inline constexpr std::string_view MultibodyUpdate = "MultibodyUpdate";
inline constexpr std::string_view PostMultibodyUpdate = "PostMultibodyUpdate";

}  // namespace tarvenapp::update
