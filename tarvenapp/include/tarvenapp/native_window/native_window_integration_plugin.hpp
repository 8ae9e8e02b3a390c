#pragma once

// The desktop window's identity: the process name "TarvenSim" and the application icon,
// set on the main thread only.

#include "app_framework/app/plugin.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::native_window {

/// Names the process while it is built and gives the primary window the icon at
/// pre-start-up; off the main thread both steps log their error and change nothing.
struct NativeWindowIntegrationPlugin final : app_framework::app::Plugin {
  void build(app_framework::app::App& app) override;
};

}  // namespace tarvenapp::native_window

TARVEN_TYPE_NAME(tarvenapp::native_window::NativeWindowIntegrationPlugin,
                 "tarvenapp::native_window::NativeWindowIntegrationPlugin");
