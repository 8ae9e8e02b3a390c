#pragma once

// The log target of texture loading.

#include <string_view>

namespace render_toolkit::io::texture {

inline constexpr std::string_view texture_log_target = "render_toolkit::io::texture";

}  // namespace render_toolkit::io::texture
