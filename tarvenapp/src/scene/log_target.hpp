/*
 * Gives the scene code one shared target name for log records.
 */
#pragma once

namespace tarvenapp::scene {

inline constexpr const char* kLogTarget = "tarvenapp::scene";

}  // namespace tarvenapp::scene
