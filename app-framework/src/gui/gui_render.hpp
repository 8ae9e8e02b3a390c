#pragma once

// Our Vulkan renderer for ImGui draw lists. Each frame the draw data of every active
// camera's GUI context is copied into the render world (on the camera's twin); when
// that camera renders, its draw lists are drawn over the view's main texture (for a 3-D
// camera after its post-processing), each command with its own texture: the font atlas
// or a user texture (image asset). A command whose image is gone draws nothing.

#include "app_framework/app/app.hpp"

namespace app_framework::gui {

/// Adds the extraction and the draw system to the render sub-app (with a device).
void add_gui_rendering(app::App& app);

}  // namespace app_framework::gui
