#pragma once

// F11 toggles the primary window between windowed and borderless fullscreen.

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::fullscreen {

struct FullscreenPlugin final : app_framework::app::Plugin {
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp::fullscreen

TARVEN_TYPE_NAME(tarvenapp::fullscreen::FullscreenPlugin, "tarvenapp::fullscreen::FullscreenPlugin");
