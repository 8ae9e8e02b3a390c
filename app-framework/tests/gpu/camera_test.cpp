/*
 * Renders cameras into small images, views and surfaceless targets and checks the pixels, sizes or
 * run order that come out. A camera is tied to its work by a schedule name: systems are added to
 * that schedule of the render app, and a camera in the main world names it. Updates then run until
 * a counter raised by the pass, or a captured image, shows that the work has happened, and only
 * then is the picture compared. Expected colours are computed on the CPU by the gradient helper,
 * so no stored images are needed here.
 */
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/screenshot.hpp"
#include "app_framework/render/texture.hpp"
#include "app_framework/render/view.hpp"
#include "app_framework_testing/golden.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/render_app.hpp"

namespace app_framework_test {

using namespace app_framework_testing;

using app_framework_testing::GpuTest;
using app_framework_testing::read_png;

using namespace app_framework::render;
using app_framework::image::Image;

class CameraTest : public GpuTest {};

namespace {

const ShaderSource uv_gradient{"app_framework_tests/uv_gradient", "uv_gradient", {}};
const ShaderSource invert{"app_framework_tests/invert", "invert", {}};

// The order matters only when several cameras share a target; the lower one renders first, as the
// tests with two cameras rely on.
Camera camera_on(const app_framework::asset::Handle<Image>& target, std::string schedule, int order = 0) {
  Camera camera;
  camera.target = ImageTarget{target, 1.0f};
  camera.schedule = std::move(schedule);
  camera.order = order;
  return camera;
}

/// The UV gradient's value at texel `index` of `size`: its centre's UV in 8 bits.
int gradient(int index, int size) { return static_cast<int>(std::lround(255.0 * (index + 0.5) / size)); }

// The size assertions guard the indexing below, which assumes 64 by 48 texels. A failed ASSERT
// leaves only this helper, so a calling test carries on after it.
void expect_gradient(const Image& image, bool inverted) {
  ASSERT_EQ(image.width, 64u);
  ASSERT_EQ(image.height, 48u);
  int wrong = 0;
  for (int j = 0; j < 48; ++j)
    for (int i = 0; i < 64; ++i) {
      // Rows are read as tightly packed with four bytes per texel: texel (2, 1) starts at byte 4 *
      // (64 + 2) = 264.
      const auto* texel = reinterpret_cast<const unsigned char*>(image.data.data()) + 4 * (j * 64 + i);
      // Sampling at texel centres means the ends are not 0 and 255: gradient(0, 64) is 1.99
      // rounded to 2 and gradient(63, 64) is 253, so inverted they become 253 and 2.
      const int r = inverted ? 255 - gradient(i, 64) : gradient(i, 64);
      const int g = inverted ? 255 - gradient(j, 48) : gradient(j, 48);
      const int b = inverted ? 255 : 0;
      // Red and green may be one step off, since the GPU's rounding to 8 bits can differ from
      // lround. Blue and alpha are 0 or 255, which 8 bits hold exactly, so they must match
      // exactly.
      const bool ok = std::abs(texel[0] - r) <= 1 && std::abs(texel[1] - g) <= 1 && texel[2] == b && texel[3] == 255;
      // The increment is reached only for a wrong texel, so the count covers them all while just
      // the first five are printed.
      if (!ok && ++wrong <= 5)
        ADD_FAILURE() << "texel (" << i << ", " << j << ") is " << int(texel[0]) << ", " << int(texel[1]) << ", "
                      << int(texel[2]) << ", " << int(texel[3]) << "; expected " << r << ", " << g << ", " << b
                      << ", 255";
    }
  EXPECT_EQ(wrong, 0);
}

}  // namespace

TEST_F(CameraTest, ACameraOnAnImageDrawsTheFullScreenTriangleAndItsScreenshotHoldsTheUvGradient) {
  auto& app = make_app();
  int drawn = 0;
  add_fullscreen_pass(app, "UvGradient", uv_gradient, drawn);
  const auto target = add_target_image(app, 64, 48);
  app.world().spawn(camera_on(target, "UvGradient"));
  // Waiting for the first draw keeps the screenshot from being taken before the pass has touched
  // the target.
  ASSERT_TRUE(update_until(app, [&] { return drawn > 0; }));
  const std::optional<Image> picture = screenshot(app, target);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->format, TextureFormat::Rgba8Unorm);
  expect_gradient(*picture, false);
}

TEST_F(CameraTest, AScreenshotOfABgraTargetHoldsRgbaPixels) {
  auto& app = make_app();
  int drawn = 0;
  add_fullscreen_pass(app, "UvGradient", uv_gradient, drawn);
  // Made by hand rather than with add_target_image because the channel order is the point of the
  // test.
  const auto target = app.world().resource<app_framework::asset::Assets<Image>>().add(
      Image::render_target(64, 48, TextureFormat::Bgra8Unorm));
  app.world().spawn(camera_on(target, "UvGradient"));
  ASSERT_TRUE(update_until(app, [&] { return drawn > 0; }));
  const std::optional<Image> picture = screenshot(app, target);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->format, TextureFormat::Rgba8Unorm);
  // Without a swap of red and blue, texel (63, 0) would read 0, 3, 253 instead of 253, 3, 0.
  expect_gradient(*picture, false);
}

TEST_F(CameraTest, AnHdrCameraWithAViewportDrawsIntoThatPartOverAnEarlierCamerasPicture) {
  auto& app = make_app();
  int drawn = 0;
  add_fullscreen_pass(app, "UvGradient", uv_gradient, drawn);
  const auto target = add_target_image(app, 64, 48);
  // No system is added to the schedule "nothing", so this camera contributes only its blue clear
  // colour.
  Camera background = camera_on(target, "nothing", 0);
  background.clear_color = LinearRgba{0, 0, 1, 1};
  app.world().spawn(background);
  // Order 1 puts the inset after the background; the other way round, the blue clear would cover
  // the gradient.
  Camera inset = camera_on(target, "UvGradient", 1);
  inset.hdr = true;
  inset.viewport = Viewport{16, 8, 32, 24};
  app.world().spawn(inset);
  ASSERT_TRUE(update_until(app, [&] { return drawn > 0; }));
  const std::optional<Image> picture = screenshot(app, target);
  ASSERT_TRUE(picture);
  int wrong = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const auto* texel = reinterpret_cast<const unsigned char*>(picture->data.data()) + 4 * (y * 64 + x);
      // The viewport starts at (16, 8) and is 32 by 24, so it covers x 16 to 47 and y 8 to 31.
      // Blue outside it shows that the second camera left the first one's picture alone there.
      const bool inside = x >= 16 && x < 48 && y >= 8 && y < 32;
      // The gradient spans the viewport, not the whole target: x = 16 gives gradient(0, 32) = 4
      // and x = 47 gives gradient(31, 32) = 251.
      const int r = inside ? gradient(x - 16, 32) : 0, g = inside ? gradient(y - 8, 24) : 0, b = inside ? 0 : 255;
      if ((std::abs(texel[0] - r) > 1 || std::abs(texel[1] - g) > 1 || texel[2] != b) && ++wrong <= 5)
        ADD_FAILURE() << "texel (" << x << ", " << y << ") is " << int(texel[0]) << ", " << int(texel[1]) << ", "
                      << int(texel[2]) << "; expected " << r << ", " << g << ", " << b;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(CameraTest, ACameraOnARegisteredTextureViewDrawsIntoIt) {
  auto& app = make_app();
  int drawn = 0;
  add_fullscreen_pass(app, "UvGradient", uv_gradient, drawn);
  auto& render = render_app(app).world();
  auto texture = Texture::create(device_of(app), {"manual", {64, 48, 1}, 1, TextureFormat::Rgba8Unorm,
                                                  TextureUsage::RenderAttachment | TextureUsage::CopyDst |
                                                      TextureUsage::CopySrc});
  // The key 7 is what links this entry to the TextureViewTarget{7} of both the camera and the
  // screenshot below. The entry goes into the render world before any update needs to look it up.
  render.resource<ManualTextureViews>().views[7] = ResolvedTarget{TextureView::create(texture), TextureFormat::Rgba8Unorm, 64, 48};
  Camera camera;
  camera.target = TextureViewTarget{7};
  camera.schedule = "UvGradient";
  app.world().spawn(camera);
  ASSERT_TRUE(update_until(app, [&] { return drawn > 0; }));
  std::optional<Image> captured;
  const auto shot = app.world().spawn(Screenshot{TextureViewTarget{7}});
  // The observer has to be attached before the next update, or the capture event could fire with
  // nobody listening. It keeps a copy of the image in a local that outlives the wait.
  app_framework::ecs::observe<ScreenshotCaptured>(
      app.world(), shot, [&](const app_framework::ecs::Trigger<ScreenshotCaptured>& t, app_framework::ecs::Commands&) {
        captured = t.event.image;
      });
  ASSERT_TRUE(update_until(app, [&] { return captured.has_value(); }));
  expect_gradient(*captured, false);
}

TEST_F(CameraTest, APostProcessPassOverTheTexturePairEndsInTheTarget) {
  auto& app = make_app();
  int drawn = 0, post_processed = 0;
  add_fullscreen_pass(app, "Inverted", uv_gradient, drawn);
  add_post_process_pass(app, "Inverted", invert, post_processed);
  const auto target = add_target_image(app, 64, 48);
  app.world().spawn(camera_on(target, "Inverted"));
  ASSERT_TRUE(update_until(app, [&] { return drawn > 0 && post_processed > 0; }));
  const std::optional<Image> picture = screenshot(app, target);
  ASSERT_TRUE(picture);
  // Were the picture from before the post process to reach the target, texel (0, 0) would be 2, 3,
  // 0 rather than 253, 252, 255.
  expect_gradient(*picture, true);
}

TEST_F(CameraTest, CamerasRenderInOrderAndAnInactiveOneRendersNothing) {
  auto& app = make_app();
  std::vector<std::string> log;
  // Each system logs its schedule's name. The name is captured by value because the loop variable
  // is gone by the time the system runs.
  for (const std::string name : {"late", "early", "inactive"})
    render_app(app).schedule(name).add_systems(
        app_framework::app::system(name, [&log, name](app_framework::ecs::World&) { log.push_back(name); }));
  const auto target = add_target_image(app, 8, 8);
  // Spawned in the reverse of their order values, so that running by spawn order would fail the
  // test.
  app.world().spawn(camera_on(target, "late", 1));
  app.world().spawn(camera_on(target, "early", 0));
  // With order -1 this camera would head the log if its inactive flag were ignored.
  Camera inactive = camera_on(target, "inactive", -1);
  inactive.is_active = false;
  app.world().spawn(inactive);
  app.update();
  app.update();
  EXPECT_EQ(log, (std::vector<std::string>{"early", "late", "early", "late"}));
}

TEST_F(CameraTest, AScreenshotSavedToDiskDecodesToTheCapturedPixels) {
  auto& app = make_app();
  int drawn = 0;
  add_fullscreen_pass(app, "UvGradient", uv_gradient, drawn);
  const auto target = add_target_image(app, 64, 48);
  app.world().spawn(camera_on(target, "UvGradient"));
  ASSERT_TRUE(update_until(app, [&] { return drawn > 0; }));

  const std::filesystem::path path = output_dir() / "camera-test-screenshot.png";
  std::filesystem::create_directories(path.parent_path());
  // A picture left by an earlier run must not be able to stand in for the one saved now.
  std::filesystem::remove(path);
  std::optional<Image> captured;
  auto& world = app.world();
  const auto shot = world.spawn(Screenshot{ImageTarget{target, 1.0f}});
  app_framework::ecs::observe<ScreenshotCaptured>(world, shot, save_to_disk(path));
  // A second observer on the same entity keeps the pixels in memory, to compare with what the
  // first one writes to the file.
  app_framework::ecs::observe<ScreenshotCaptured>(
      world, shot, [&](const app_framework::ecs::Trigger<ScreenshotCaptured>& t, app_framework::ecs::Commands&) {
        captured = t.event.image;
      });
  ASSERT_TRUE(update_until(app, [&] { return captured.has_value(); }));
  // The screenshot entity is gone once its capture has been delivered, so it needs no despawning
  // here.
  EXPECT_FALSE(world.is_alive(shot));

  // Nothing waits for the file separately: saving has to be complete by the time the update that
  // delivers the capture returns.
  const std::optional<Image> decoded = read_png(path);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 64u);
  EXPECT_EQ(decoded->height, 48u);
  EXPECT_EQ(decoded->data, captured->data);
}

TEST_F(CameraTest, ASurfacelessCameraRunsItsScheduleOnMainTexturesOfItsSizeAndWritesNothingOut) {
  auto& app = make_app();
  int drawn = 0;
  add_fullscreen_pass(app, "UvGradient", uv_gradient, drawn);
  std::optional<std::pair<std::uint32_t, std::uint32_t>> main_size;
  // Runs in the same schedule as the pass, where CurrentView names the view being rendered, and so
  // can look at the target while it is in use.
  render_app(app).schedule("UvGradient").add_systems(
      app_framework::app::system("main_size", [&](app_framework::ecs::World& render) {
        const auto* target = render.get<ViewTarget>(render.resource<CurrentView>().entity);
        if (!target) return;
        const Texture& main = target->main_texture_view()->texture();
        main_size = std::pair{main.width(), main.height()};
        // A null output view is how a surfaceless target shows that there is nowhere to write the
        // main texture to.
        EXPECT_EQ(target->out().view, nullptr);
      }));
  Camera camera;
  camera.target = SurfacelessTarget{40, 24};
  camera.schedule = "UvGradient";
  const auto entity = app.world().spawn(camera);
  ASSERT_TRUE(update_until(app, [&] { return drawn > 0; }));
  ASSERT_TRUE(main_size);
  EXPECT_EQ(*main_size, (std::pair<std::uint32_t, std::uint32_t>{40, 24}));

  // Nothing to capture: a screenshot of it never completes, and nothing fails.
  bool captured = false;
  auto& world = app.world();
  const auto shot = world.spawn(Screenshot{SurfacelessTarget{40, 24}});
  app_framework::ecs::observe<ScreenshotCaptured>(
      world, shot, [&](const app_framework::ecs::Trigger<ScreenshotCaptured>&, app_framework::ecs::Commands&) {
        captured = true;
      });
  // There is no event to wait for, so a fixed number of updates gives a wrong capture the chance
  // to appear.
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_FALSE(captured);
  EXPECT_TRUE(world.is_alive(entity));
}

}  // namespace app_framework_test
