/*
 * Holds the log target name shared by the client sources.
 */
#pragma once

#include <string_view>

namespace tarven_render::client {

inline constexpr std::string_view kLogTarget = "tarven_render::client";

}  // namespace tarven_render::client
