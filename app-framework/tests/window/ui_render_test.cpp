/*
 * Draws one window through two cameras and checks the result pixel by pixel. One camera clears an
 * offscreen image, the other draws a tree of UI nodes onto the window, and a viewport node in that
 * tree shows the image, so the image has to be drawn before the window in a frame. After a few
 * frames a screenshot request is answered through an observer, and the picture is compared with a
 * stored golden image and then sampled at chosen points. Validation messages from the render
 * device fail the test even when the picture is right.
 */
#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/screenshot.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/ui/node.hpp"
#include "app_framework/ui/ui_plugin.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/hang_limit.hpp"

namespace {

using namespace app_framework;
using namespace std::chrono_literals;

// Absolute positioning takes the node out of the flex flow, so siblings do not shift it and the
// pixel coordinates checked later follow directly from these numbers.
ui::Node at(float left, float top, float width, float height) {
  ui::Node n;
  n.position_type = ui::PositionType::Absolute;
  n.left = ui::Px{left}, n.top = ui::Px{top}, n.width = ui::Px{width}, n.height = ui::Px{height};
  return n;
}

TEST(UiRender, ATextNodeAndAViewportOfASecondCamerasImageAppearInTheWindow) {
  app::App app;
  window::WindowPlugin windows;
  windows.primary_window->title = "ui render test";
  windows.primary_window->resolution = window::WindowResolution::logical(640, 480);
  windows.primary_window->present_mode = window::PresentMode::AutoNoVsync;
  render::RenderCreation creation;
  creation.application_name = "app_framework_window_tests";
  creation.validation = true;
  app.add_plugins(windows)
      .add_plugins(window::glfw::WindowShellPlugin{})
      .add_plugins(render::RenderPlugin(creation))
      .add_plugins(ui::UiPlugin{})
      .add_plugins(gui::GuiPlugin{});
  const ecs::Entity primary =
      std::get<0>(ecs::query<ecs::Entity, ecs::With<window::PrimaryWindow>>(app.world()).single());
  // The window's camera (spawned first: it gets the primary GUI context) draws last.
  render::Camera on_window;
  on_window.target = render::WindowTarget{primary};
  on_window.order = 1;
  on_window.clear_color = render::LinearRgba{0.05f, 0.05f, 0.05f, 1};
  app.world().spawn(on_window);
  // The second camera clears a 128×96 image to green.
  const auto picture = app.world().resource<asset::Assets<image::Image>>().add(
      image::Image::render_target(128, 96, render::TextureFormat::Rgba8UnormSrgb));
  render::Camera on_image;
  on_image.target = render::ImageTarget{picture, 1.0f};
  on_image.clear_color = render::LinearRgba{0, 1, 0, 1};
  // The entity is kept because the viewport node refers to the camera, not to the image it draws
  // into.
  const ecs::Entity second = app.world().spawn(on_image);

  const ecs::Entity root = app.world().spawn(at(0, 0, 640, 480));
  ui::Text text{"Hello, nodes", 24};
  text.color = {1, 1, 0, 1};
  app.world().spawn(at(20, 20, 300, 40), text, ui::BackgroundColor{{0.2f, 0, 0, 1}}, transform::ChildOf{root});
  // With a border of 4 on each side the content box is 136 − 8 = 128 by 104 − 8 = 96, the size of
  // the image, so the picture is shown without scaling.
  ui::Node frame = at(200, 100, 136, 104);
  frame.border = 4;
  const ecs::Entity framed = app.world().spawn(frame, ui::BorderColor{{1, 1, 1, 1}}, transform::ChildOf{root});
  // No size is set: the node grows into the free space that the border leaves.
  ui::Node fill;
  fill.flex_grow = 1;
  app.world().spawn(fill, ui::ViewportNode{second}, transform::ChildOf{framed});

  for (int i = 0; i < 3; ++i) ASSERT_EQ(window::glfw::run_window_frame(app), std::nullopt);
  std::optional<image::Image> shot;
  const ecs::Entity request = app.world().spawn(render::Screenshot{render::WindowTarget{primary}});
  // The handler writes to the local through a reference and runs inside one of the frames below,
  // so the loop can watch for the result.
  ecs::observe<render::ScreenshotCaptured>(app.world(), request,
                                           [&](const ecs::Trigger<render::ScreenshotCaptured>& t, ecs::Commands&) {
                                             shot = t.event.image;
                                           });
  const auto give_up = std::chrono::steady_clock::now() + app_framework_testing::kHangLimit;
  while (!shot && std::chrono::steady_clock::now() < give_up) ASSERT_EQ(window::glfw::run_window_frame(app), std::nullopt);
  // Everything after this dereferences the screenshot, so a timeout has to end the test here.
  ASSERT_TRUE(shot);
  EXPECT_TRUE(app_framework_testing::matches_golden(*shot, "app-framework", "ui_text_viewport"));

  // Four bytes per pixel, row by row, alpha left out. In a picture 640 wide, (204, 104) starts at
  // byte (104 · 640 + 204) · 4 = 267056.
  const auto pixel = [&](int x, int y) {
    const std::size_t i = (std::size_t(y) * shot->width + std::size_t(x)) * 4;
    return std::array<int, 3>{int(shot->data[i]), int(shot->data[i + 1]), int(shot->data[i + 2])};
  };
  // The viewport fills the frame's content box (204, 104)–(332, 200) with the green image.
  EXPECT_EQ(pixel(204, 104), (std::array<int, 3>{0, 255, 0}));
  // The right and bottom edges are exclusive, so (331, 199) is the last pixel inside the content
  // box.
  EXPECT_EQ(pixel(331, 199), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(pixel(268, 150), (std::array<int, 3>{0, 255, 0}));
  // The border is white; the text's background sRGB of linear 0.2 → 124.
  EXPECT_EQ(pixel(201, 150), (std::array<int, 3>{255, 255, 255}));
  // The point lies near the lower right corner of the text's box, which spans (20, 20)–(320, 60),
  // away from the glyphs.
  EXPECT_NEAR(pixel(310, 55)[0], 124, 1);
  // The text's yellow (blended over the dark red at the glyphs' soft edges) lies in its box.
  int yellow = 0;
  for (int y = 20; y < 60; ++y)
    for (int x = 20; x < 320; ++x) {
      const std::array<int, 3> p = pixel(x, y);
      // Adds 1 for a match. The plain background, about (124, 0, 0), fails on red and green.
      yellow += p[0] > 200 && p[1] > 200 && p[2] < 60;
    }
  EXPECT_GT(yellow, 50);

  // Waiting for the device first means that the messages of all submitted work are in before they
  // are taken.
  render::RenderDevice& device = render::render_device(render::render_app(app).world());
  device.wait_idle();
  for (const std::string& error : device.take_validation_errors()) ADD_FAILURE() << "Vulkan validation: " << error;
}

}  // namespace
