// UI nodes drawn into a 3-D camera's picture: a tree whose root names the camera is drawn
// over what the camera rendered, in the colours it asks for, with and without a
// high-dynamic-range main texture.

#include <array>
#include <optional>

#include <gtest/gtest.h>

#include "app_framework/gui/gui_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/ui/node.hpp"
#include "app_framework/ui/ui_plugin.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/pbr_scene.hpp"
#include "app_framework_testing/render_app.hpp"

namespace app_framework_test {

using namespace app_framework_testing;
namespace {

using namespace app_framework;
using app_framework_testing::GpuTest;

class UiOver3dCamera : public GpuTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UiOver3dCamera, ANodeNamingTheCameraIsDrawnOverItsClearedPicture) {
  auto& app = make_app();
  add_pbr_plugins(app);
  gui::GuiPlugin gui;
  gui.auto_create_primary_context = false;
  app.add_plugins(ui::UiPlugin{}).add_plugins(gui);
  // A 128 × 128 sRGB image like a window's surface, cleared to black.
  const auto target = app.world().resource<asset::Assets<image::Image>>().add(
      image::Image::render_target(128, 128, render::TextureFormat::Rgba8UnormSrgb));
  render::Camera engine_camera;
  engine_camera.target = render::ImageTarget{target, 1.0f};
  engine_camera.clear_color = render::LinearRgba{0, 0, 0, 1};
  engine_camera.hdr = GetParam();
  const ecs::Entity camera = app.world().spawn(engine_camera, render::Camera3d{}, looking_at({0, 0, 5}, {0, 0, 0}),
                                               render::Projection{}, render::Tonemapping::None,
                                               render::DebandDither::Disabled);

  ui::Node node;
  node.position_type = ui::PositionType::Absolute;
  node.left = ui::Px{16}, node.top = ui::Px{32}, node.width = ui::Px{40}, node.height = ui::Px{20};
  app.world().spawn(node, ui::BackgroundColor{{0.2f, 0.5f, 1.0f, 1.0f}}, ui::UiTargetCamera{camera});

  int frames = 0;
  ASSERT_TRUE(update_until(app, [&] { return ++frames > 3; }));
  const std::optional<image::Image> picture = screenshot(app, target);
  ASSERT_TRUE(picture);
  // Linear (0.2, 0.5, 1) as sRGB, 1.055 · c^(1/2.4) − 0.055: (0.4845, 0.7354, 1) → (124, 188, 255).
  const std::array<int, 4> inside = texel(*picture, 36, 42);
  EXPECT_NEAR(inside[0], 124, 1);
  EXPECT_NEAR(inside[1], 188, 1);
  EXPECT_EQ(inside[2], 255);
  EXPECT_EQ(texel(*picture, 8, 8), (std::array<int, 4>{0, 0, 0, 255})) << "the clear colour around it";
  EXPECT_EQ(texel(*picture, 56, 42)[2], 0) << "the node ends at x = 56";
}

INSTANTIATE_TEST_SUITE_P(MainTexture, UiOver3dCamera, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Hdr" : "TargetFormat"; });

}  // namespace
}  // namespace app_framework_test
