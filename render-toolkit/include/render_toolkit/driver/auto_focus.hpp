#pragma once

// F frames the selection: the input camera's target focus goes to the mean c of the
// selected entities' world positions and its target radius to max(2·r, 1), r the
// largest distance of one from c. CameraAutoFocus aims the first controller camera at
// a given focus and radius.

#include <Eigen/Core>

#include "app_framework/app/plugin.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::driver::auto_focus {

struct CameraAutoFocus {
  Eigen::Vector3f focus = Eigen::Vector3f::Zero();
  float radius = 1.0f;

  /// Sets the target focus and radius of the first controller camera; nothing without one.
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

class AutoFocusPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace render_toolkit::driver::auto_focus

TARVEN_TYPE_NAME(render_toolkit::driver::auto_focus::CameraAutoFocus, "render_toolkit::driver::auto_focus::CameraAutoFocus");
TARVEN_TYPE_NAME(render_toolkit::driver::auto_focus::AutoFocusPlugin, "render_toolkit::driver::auto_focus::AutoFocusPlugin");
