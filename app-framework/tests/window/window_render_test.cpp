/*
 * Checks that a camera's clear colour reaches a real window, through a resize and up to the
 * window's closing. The fixture builds the app and the camera; each test then runs frames through
 * the screenshot helper, which returns once the picture has been read back, the app has ended or
 * the time is up. TearDown collects the validation messages, so every test also fails on wrong use
 * of Vulkan, even if its own checks pass.
 */
#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/screenshot.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "app_framework_testing/hang_limit.hpp"
#include "app_framework_testing/x11_driver.hpp"

namespace {

using namespace app_framework;
using namespace std::chrono_literals;

/// A 640×480 window whose camera clears it to linear (0.5, 0, 1).
class WindowRender : public ::testing::Test {
protected:
  void SetUp() override {
    window::WindowPlugin windows;
    windows.primary_window->title = "window render test";
    windows.primary_window->resolution = window::WindowResolution::logical(640, 480);
    windows.primary_window->present_mode = window::PresentMode::AutoNoVsync;
    render::RenderCreation creation;
    creation.application_name = "app_framework_window_tests";
    creation.validation = true;
    app.add_plugins(windows).add_plugins(window::glfw::WindowShellPlugin{}).add_plugins(render::RenderPlugin(creation));
    primary = std::get<0>(ecs::query<ecs::Entity, ecs::With<window::PrimaryWindow>>(app.world()).single());
    render::Camera camera;
    camera.target = render::WindowTarget{primary};
    camera.clear_color = render::LinearRgba{0.5f, 0.0f, 1.0f, 1.0f};
    app.world().spawn(camera);
  }
  // Runs while the app member still exists, so the device can be asked after the window itself has
  // closed.
  void TearDown() override {
    render::RenderDevice& device = render::render_device(render::render_app(app).world());
    device.wait_idle();
    // Without active validation an empty list of errors would prove nothing, so its presence is
    // checked too.
    EXPECT_TRUE(device.validation_enabled());
    for (const std::string& error : device.take_validation_errors()) ADD_FAILURE() << "Vulkan validation: " << error;
  }

  /// A screenshot of the window, taken once it is drawn.
  std::optional<image::Image> screenshot() {
    std::optional<image::Image> shot;
    const ecs::Entity request = app.world().spawn(render::Screenshot{render::WindowTarget{primary}});
    ecs::observe<render::ScreenshotCaptured>(
        app.world(), request,
        [&](const ecs::Trigger<render::ScreenshotCaptured>& t, ecs::Commands&) { shot = t.event.image; });
    const auto give_up = std::chrono::steady_clock::now() + app_framework_testing::kHangLimit;
    // A frame that returns an exit ends the wait, as the app will draw no more. The result is then
    // empty, as on a timeout, so callers have to test it before use.
    while (!shot && std::chrono::steady_clock::now() < give_up)
      if (window::glfw::run_window_frame(app)) break;
    return shot;
  }

  app::App app;
  ecs::Entity primary;
};

// Pixels lie row by row in four bytes each. At 640×480, (639, 479) starts at (479 · 640 + 639) · 4
// = 1228796, the last four bytes of the data. Coordinates are not checked against the size.
std::array<int, 4> pixel(const image::Image& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t(y) * image.width + x) * 4;
  return {int(image.data[at]), int(image.data[at + 1]), int(image.data[at + 2]), int(image.data[at + 3])};
}

TEST_F(WindowRender, ACameraOnTheWindowClearsItsSwapchainAndAScreenshotReadsIt) {
  const std::optional<image::Image> shot = screenshot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 640u);
  EXPECT_EQ(shot->height, 480u);
  // sRGB of linear 0.5 = 1.055 · 0.5^(1/2.4) − 0.055 = 0.7354 → 187.5 of 255
  for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{639u, 479u}, std::pair{320u, 240u}}) {
    // Two opposite corners and the centre: a clear that covers just part of the window would miss
    // one of them.
    const std::array<int, 4> p = pixel(*shot, x, y);
    EXPECT_NEAR(p[0], 188, 1) << x << ", " << y;
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 255);
  }
}

TEST_F(WindowRender, AResizedWindowGetsANewSwapchainOfItsSize) {
  // Makes sure that a swapchain of the old size has been drawn to before the resize; otherwise the
  // first one could be made at the new size and nothing would be replaced.
  ASSERT_TRUE(screenshot());
  const std::optional<unsigned long> xid = window::glfw::x11_window(app.world(), primary);
  ASSERT_TRUE(xid);
  ASSERT_EQ(app_framework_testing::xdotool({"windowsize", "--sync", std::to_string(*xid), "320", "240"}), 0);
  const auto give_up = std::chrono::steady_clock::now() + app_framework_testing::kHangLimit;
  // The resize reaches the app as an event in some later frame. A screenshot taken before that
  // could still have the old size.
  while (app.world().get<window::Window>(primary)->resolution.physical_width != 320 &&
         std::chrono::steady_clock::now() < give_up)
    ASSERT_EQ(window::glfw::run_window_frame(app), std::nullopt);
  const std::optional<image::Image> shot = screenshot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 320u);
  EXPECT_EQ(shot->height, 240u);
  // The far corner of the new size shows that the clear covers all of the smaller picture.
  EXPECT_NEAR(pixel(*shot, 319, 239)[0], 188, 1);
}

TEST_F(WindowRender, AWindowManagersCloseEndsTheRunAfterTheSwapchainIsGone) {
  // A drawn frame means that there is a swapchain to take down when the window closes.
  ASSERT_TRUE(screenshot());
  app_framework_testing::send_delete_window(*window::glfw::x11_window(app.world(), primary));
  std::optional<app::AppExit> exit;
  const auto give_up = std::chrono::steady_clock::now() + app_framework_testing::kHangLimit;
  while (!exit && std::chrono::steady_clock::now() < give_up) exit = window::glfw::run_window_frame(app);
  ASSERT_TRUE(exit);
  EXPECT_TRUE(exit->is_success());
  // The X window is gone by now, yet TearDown still reads the device's messages, so a swapchain
  // destroyed in the wrong order would be reported there.
  EXPECT_EQ(window::glfw::x11_window(app.world(), primary), std::nullopt);
}

}  // namespace
