#pragma once

// The entry of the windowed application: settings and a delegate in, `run` blocks until
// the engine loop ends.

#include <memory>

#include "tarvenapp/app/app_delegate.hpp"
#include "tarvenapp/app/app_settings.hpp"

namespace tarvenapp::app {

class TarvenApp {
public:
  TarvenApp(AppSettings settings, std::unique_ptr<AppDelegate> delegate)
      : settings(std::move(settings)), delegate(std::move(delegate)) {}

  /// Sets logging up, assembles the engine app (standard group, `MultibodyPlugins`, the
  /// lighting plug-ins, the start-up systems and observers that call the delegate) and
  /// runs it; returns when the loop ends. Faults, before anything starts, without a delegate.
  void run() &&;

  AppSettings settings;
  std::unique_ptr<AppDelegate> delegate;
};

}  // namespace tarvenapp::app
