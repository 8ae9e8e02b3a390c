#pragma once

// Lights that follow bodies (a `Track` on a directional or spot light; point lights stay
// where they are). Without an anchor the light keeps its world offset from the target
// and its orientation; with one it sits at the offset in the anchor's frame, travelling
// on an arc around the target when smoothed, and faces the target with +Z up.

#include "app_framework/app/plugin.hpp"
#include "app_framework/ecs/world.hpp"
#include "render_toolkit/spawn/camera/track.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::driver::light {

/// The fault text for a tracked body that does not exist.
inline constexpr const char* kParentNotFound = "Parent entity not found";

/// Moves every tracking light for this frame. A body that exists but has no global
/// transform yet skips its light this frame with a warning.
void update_tracking_light_sys(app_framework::ecs::World& world);

class LightTrackingPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace render_toolkit::driver::light

TARVEN_TYPE_NAME(render_toolkit::driver::light::LightTrackingPlugin, "render_toolkit::driver::light::LightTrackingPlugin");
