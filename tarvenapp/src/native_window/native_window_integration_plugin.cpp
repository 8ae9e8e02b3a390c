#include "tarvenapp/native_window/native_window_integration_plugin.hpp"

#include <optional>

#include "app_framework/app/app.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/app/system_param.hpp"
#include "tarven_log/log.hpp"
#include "tarvenapp/native_window/identity.hpp"

namespace tarvenapp::native_window {

namespace af = app_framework;

namespace {

constexpr const char* kTarget = "tarvenapp::native_window";

/// Pre-start-up: reports the process-name step's error and gives the primary window the
/// icon; neither failure stops the application. Off the main thread (a render service's
/// own thread) both steps are refused on every run, so the reports are debug records.
void apply_application_icon(
    std::optional<af::app::Res<PendingIdentityDiagnostic>> pending,
    af::ecs::Query<af::ecs::Mut<af::window::Window>, af::ecs::With<af::window::PrimaryWindow>> windows) {
  if (pending)
    TARVEN_LOG_DEBUG(kTarget, "failed to configure the {} macOS process name: {}", kProcessName,
                     message((*pending)->error));
  for (auto [window] : windows.items()) {
    af::window::Window iconic = window.read();
    if (auto set = set_application_icon(iconic); !set) {
      TARVEN_LOG_DEBUG(kTarget, "failed to configure the {} macOS application icon: {}", kProcessName,
                       message(set.error()));
      return;
    }
    *window = std::move(iconic);
  }
}

}  // namespace

void NativeWindowIntegrationPlugin::build(af::app::App& app) {
  if (auto named = set_process_name(); !named) app.insert_resource(PendingIdentityDiagnostic{named.error()});
  app.add_systems(af::app::PreStartup,
                  af::app::system("tarvenapp::native_window::apply_application_icon", &apply_application_icon));
}

}  // namespace tarvenapp::native_window
