/*
 * Holds the log target shared by the scene-loading sources here.
 */
#pragma once

namespace tarvenapp::io::vsd {

inline constexpr const char* kLogTarget = "tarvenapp::io::vsd";

}  // namespace tarvenapp::io::vsd
