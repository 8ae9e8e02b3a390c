#pragma once

#include <string_view>

namespace tarven_viewer::viewer {

/// The log target of the viewer's messages.
inline constexpr std::string_view kTarget = "tarven_viewer::viewer";

}  // namespace tarven_viewer::viewer
