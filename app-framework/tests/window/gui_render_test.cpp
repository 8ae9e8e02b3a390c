#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/gui/user_textures.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/screenshot.hpp"
#include "app_framework/window/glfw/window_shell_plugin.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/hang_limit.hpp"
#include "app_framework_testing/x11_driver.hpp"

namespace {

using namespace app_framework;
using namespace std::chrono_literals;

/// 64×64 pixels in 8×8 cells, white where the cell's row and column are both even or both odd.
image::Image checker() {
  image::Image image;
  image.width = image.height = 64;
  image.format = render::TextureFormat::Rgba8UnormSrgb;
  image.data.resize(64 * 64 * 4);
  for (std::uint32_t y = 0; y < 64; ++y)
    for (std::uint32_t x = 0; x < 64; ++x) {
      const std::byte v = ((x / 8 + y / 8) % 2 == 0) ? std::byte{255} : std::byte{0};
      std::byte* p = &image.data[(y * 64 + x) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = std::byte{255};
    }
  return image;
}

std::filesystem::path output_dir() {
  const char* dir = std::getenv("TARVEN_TEST_OUTPUT");
  return (dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path()) / "app-framework";
}

TEST(GuiRender, AnImGuiWindowDrawsACheckerUserTextureAtOneToOne) {
  app::App app;
  window::WindowPlugin windows;
  windows.primary_window->title = "gui render test";
  windows.primary_window->resolution = window::WindowResolution::logical(640, 480);
  windows.primary_window->present_mode = window::PresentMode::AutoNoVsync;
  render::RenderCreation creation;
  creation.application_name = "app_framework_window_tests";
  creation.validation = true;
  app.add_plugins(windows)
      .add_plugins(window::glfw::WindowShellPlugin{})
      .add_plugins(render::RenderPlugin(creation))
      .add_plugins(gui::GuiPlugin{});
  const ecs::Entity primary =
      std::get<0>(ecs::query<ecs::Entity, ecs::With<window::PrimaryWindow>>(app.world()).single());
  render::Camera camera;
  camera.target = render::WindowTarget{primary};
  camera.clear_color = render::LinearRgba{0, 0, 0.2f, 1};
  app.world().spawn(camera);
  const auto image = app.world().resource<asset::Assets<image::Image>>().add(checker());
  const std::uint64_t id = app.world().resource<gui::GuiUserTextures>().add_image(image.id());
  auto corner = std::make_shared<ImVec2>();
  app.add_systems(gui::GuiPrimaryContextPass, app::system("checker", [id, corner] {
                    ImGui::SetNextWindowPos(ImVec2(100, 100));
                    ImGui::Begin("Checker", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
                    ImGui::Image(gui::GuiUserTextures::texture_id(id), ImVec2(64, 64));
                    *corner = ImGui::GetItemRectMin();
                    ImGui::End();
                  }));

  // A few frames for the font atlas and the checker to reach the GPU, then a screenshot.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(window::glfw::run_window_frame(app), std::nullopt);
  std::optional<image::Image> shot;
  const ecs::Entity request = app.world().spawn(render::Screenshot{render::WindowTarget{primary}});
  ecs::observe<render::ScreenshotCaptured>(app.world(), request,
                                           [&](const ecs::Trigger<render::ScreenshotCaptured>& t, ecs::Commands&) {
                                             shot = t.event.image;
                                           });
  std::filesystem::create_directories(output_dir());
  ecs::observe<render::ScreenshotCaptured>(app.world(), request,
                                           render::save_to_disk(output_dir() / "gui_checker_window.png"));
  const auto give_up = std::chrono::steady_clock::now() + app_framework_testing::kHangLimit;
  while (!shot && std::chrono::steady_clock::now() < give_up) ASSERT_EQ(window::glfw::run_window_frame(app), std::nullopt);
  ASSERT_TRUE(shot);

  // The root window as a person would see it.
  const std::string xwd = (output_dir() / "gui_checker_root.xwd").string();
  EXPECT_EQ(app_framework_testing::wait_for(app_framework_testing::start_shell("xwd -root -silent -out '" + xwd + "'")), 0);

  const auto at = [&](int x, int y) {
    const std::size_t i = (std::size_t(y) * shot->width + std::size_t(x)) * 4;
    return std::array<int, 3>{int(shot->data[i]), int(shot->data[i + 1]), int(shot->data[i + 2])};
  };
  const int x0 = static_cast<int>(corner->x), y0 = static_cast<int>(corner->y);
  ASSERT_EQ(float(x0), corner->x) << "the image sits on whole pixels";
  // Every texel lands on one pixel: cell (column, row) is white when column + row is even.
  for (int y = 0; y < 64; y += 3)
    for (int x = 0; x < 64; x += 5) {
      const int v = ((x / 8 + y / 8) % 2 == 0) ? 255 : 0;
      ASSERT_EQ(at(x0 + x, y0 + y), (std::array<int, 3>{v, v, v})) << x << ", " << y;
    }
  EXPECT_TRUE(app_framework_testing::matches_golden(*shot, "app-framework", "gui_checker"));
  // Outside every ImGui window the clear colour shows: sRGB of linear 0.2 is 0.4845 → 124.
  const std::array<int, 3> clear = at(600, 450);
  EXPECT_EQ(clear[0], 0);
  EXPECT_EQ(clear[1], 0);
  EXPECT_NEAR(clear[2], 124, 1);

  render::RenderDevice& device = render::render_device(render::render_app(app).world());
  device.wait_idle();
  for (const std::string& error : device.take_validation_errors()) ADD_FAILURE() << "Vulkan validation: " << error;
}

}  // namespace
