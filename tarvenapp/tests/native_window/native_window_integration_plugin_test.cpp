// The integration plug-in where it cannot set the process's identity: on a thread other
// than the main one, as a render service's application runs.

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/window/window.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarvenapp/native_window/native_window_integration_plugin.hpp"

namespace tarvenapp::native_window {
namespace {

namespace af = app_framework;

TEST(NativeWindowIntegration, OffTheMainThreadItWarnsOfNothingAndLeavesTheWindowAsItWas) {
  tarven_log_testing::LogCapture log(spdlog::level::info);
  std::string icon;
  std::thread([&] {
    af::app::App app;
    const af::ecs::Entity window = app.world().spawn(af::window::Window{}, af::window::PrimaryWindow{});
    app.add_plugins(NativeWindowIntegrationPlugin{});
    app.update();
    icon = app.world().get<af::window::Window>(window)->icon_rgba;
  }).join();
  EXPECT_EQ(log.text().find("macOS"), std::string::npos) << "no record at info level or above: " << log.text();
  EXPECT_TRUE(icon.empty());
}

}  // namespace
}  // namespace tarvenapp::native_window
