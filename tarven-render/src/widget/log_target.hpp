/*
 * Names the one log target that the widget commands share.
 */
#pragma once

#include <string_view>

namespace tarven_render::widget {

inline constexpr std::string_view kLogTarget = "tarven_render::widget";

}  // namespace tarven_render::widget
