// `TarvenApp::run` under Xvfb with a camera-viewport widget: a still scene (a red block
// on a floor) whose camera "sensor" draws into a 96 × 72 image, shown by a widget sized
// so that the image lands 1 : 1 inside its 5-pixel border, over the system camera's view
// of the same scene. The window around the widget matches its golden, and inside the
// widget the window shows the sensor image's own pixels.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/app_exit.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/pbr/pbr_plugin.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/screenshot.hpp"
#include "app_framework/window/update_mode.hpp"
#include "app_framework/window/window.hpp"
#include "app_framework_testing/golden.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "support/image_crop.hpp"
#include "support/scripted_delegate.hpp"
#include "support/sim_models.hpp"
#include "support/taa_off.hpp"
#include "tarvenapp/app/tarven_app.hpp"
#include "tarvenapp/command/spawn_scene_from_model.hpp"
#include "tarvenapp/widget/camera_viewport.hpp"
#include "tarvenapp/world_ext/world_helper.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvensim/plugins/camera/render_target.hpp"

namespace tarvenapp_test {
namespace {

namespace af = app_framework;
using af::ecs::Entity;

constexpr std::uint32_t kImageWidth = 96, kImageHeight = 72;
/// The widget's outer top-left corner in the system camera's part of the window (the
/// editor's viewport), logical (= physical) pixels: right of the HUD's lines, whose step
/// counts change from frame to frame, and below the viewport toolbar.
constexpr int kLeft = 180, kTop = 120;
constexpr int kBorder = static_cast<int>(tarvenapp::widget::kCameraViewportBorder);
/// The golden: 200 × 200 pixels of the camera's part from (kCropLeft, kCropTop), the
/// widget and the view around it.
constexpr std::uint32_t kCrop = 200, kCropLeft = 164, kCropTop = 104;
/// Frames after the widget appears before the pictures are taken, and at most in all.
constexpr int kSettleFrames = 30, kPatience = 900;

constexpr const char* kStillScene = R"(<mujoco>
  <worldbody>
    <light name="sun" directional="true" pos="0 0 5" dir="0.3 0.2 -1"/>
    <geom name="floor" type="plane" size="5 5 0.1" rgba="0.3 0.35 0.4 1"/>
    <geom name="block" type="box" pos="0 0 0.5" size="0.5 0.5 0.5" rgba="0.8 0.2 0.1 1"/>
    <camera name="sensor" pos="0 -3 2" xyaxes="1 0 0 0 0.6 0.8"/>
  </worldbody>
</mujoco>)";

tarvensim_core::model::Model still_scene() {
  tarvensim_core::model::Model model =
      take(tarvensim::loader::SceneLoaderFromBuf{std::nullopt, kStillScene, tarvensim::loader::SceneFormat::Mjcf}.try_load());
  if (auto* cameras = tarvensim::plugins::camera::cameras_mut(model))
    cameras->cameras.at(0).render_target = tarvensim::plugins::camera::image_render_target({kImageWidth, kImageHeight});
  else
    ADD_FAILURE() << "the scene has no cameras";
  return model;
}

struct Pictures {
  std::optional<af::image::Image> window;
  /// The top-left corner of the system camera's viewport in the window.
  std::array<int, 2> origin{0, 0};
  std::optional<af::image::Image> sensor;
  std::vector<std::string> validation_errors;
  std::string failure;
};

/// Spawns the scene at start-up; once everything is drawn, puts up the widget, lets it
/// settle, then takes both pictures in one frame.
class WidgetScript {
public:
  explicit WidgetScript(std::shared_ptr<Pictures> pictures) : pictures_(std::move(pictures)) {}

  void configure(af::app::App& app) {
    app_ = &app;
    app.add_systems(af::app::PostStartup, af::app::system("spawn_still_scene", [](af::ecs::Commands commands) {
                      commands.queue(tarvenapp::command::SpawnSceneFromModel{
                          std::nullopt, std::nullopt, std::make_shared<tarvensim_core::model::Model>(still_scene())});
                    }));
  }

  void update(af::ecs::World& world, int frame) {
    // The editor's paused loop waits up to seconds for an event between frames: the
    // script counts frames, so it asks for each next one at once.
    af::window::request_redraw(world);
    if (frame > kPatience) return finish(world, "the pictures never came");
    if (!widget_) {
      if (!all_drawn()) return;
      const auto scene = tarvenapp::world_ext::WorldHelper(world).get_scene_visualization(0);
      if (!scene || scene->cameras.size() != 1) return finish(world, "not one scene camera");
      sensor_ = scene->cameras.front();
      tarvenapp_test::take_temporal_anti_aliasing_off(world);
      // The system camera looks at the block from the side, a little from above.
      tarvenapp::world_ext::WorldHelper(world).set_system_camera_view({0, 0, 0.5f}, 6.0f, -25.0f, 60.0f);
      // Drawn before the window in every frame, so the window shows this frame's image.
      world.get_mut<af::render::Camera>(sensor_)->get_mut().order = -1;
      const float outer_width = kImageWidth + 2 * kBorder, outer_height = kImageHeight + 2 * kBorder;
      const auto widget = tarvenapp::widget::create_camera_viewport(
          world, {af::ui::Px{kLeft}, af::ui::Auto{}, af::ui::Px{kTop}, af::ui::Auto{}, af::ui::Px{outer_width},
                  af::ui::Px{outer_height}, 0, 0});
      if (!widget) return finish(world, widget.error().message());
      widget_ = *widget;
      shown_at_ = frame;
      return;
    }
    if (frame == shown_at_ + kSettleFrames) request_pictures(world);
    if (pictures_->window && pictures_->sensor) finish(world, {});
  }

private:
  bool all_drawn() {
    const auto& stats = af::render::render_app(*app_).world().resource<af::pbr::PbrRenderStats>();
    return stats.queued_items > 0 && stats.skipped_items == 0;
  }

  void request_pictures(af::ecs::World& world) {
    const auto [window] = af::ecs::query<Entity, af::ecs::With<af::window::PrimaryWindow>>(world).single();
    const auto* image = std::get_if<af::render::ImageTarget>(&world.get<af::render::Camera>(sensor_)->target);
    if (!image) return finish(world, "the sensor draws into no image");
    const auto [system_camera] =
        af::ecs::query<af::render::Camera, af::ecs::With<render_toolkit::spawn::camera::SystemCamera>>(world).single();
    if (system_camera.viewport)
      pictures_->origin = {static_cast<int>(system_camera.viewport->x), static_cast<int>(system_camera.viewport->y)};
    take(world, af::render::Screenshot{af::render::WindowTarget{window}}, pictures_->window);
    take(world, af::render::Screenshot{*image}, pictures_->sensor);
  }
  static void take(af::ecs::World& world, af::render::Screenshot request, std::optional<af::image::Image>& into) {
    const Entity shot = world.spawn(std::move(request));
    af::ecs::observe<af::render::ScreenshotCaptured>(
        world, shot,
        [&into](const af::ecs::Trigger<af::render::ScreenshotCaptured>& t, af::ecs::Commands&) { into = t.event.image; });
  }

  void finish(af::ecs::World& world, const std::string& failure) {
    if (done_) return;
    done_ = true;
    pictures_->failure = failure;
    if (auto* device = af::render::find_render_device(af::render::render_app(*app_).world()))
      pictures_->validation_errors = device->take_validation_errors();
    world.resource<af::ecs::Messages<af::app::AppExit>>().write(af::app::AppExit::success());
  }

  std::shared_ptr<Pictures> pictures_;
  af::app::App* app_ = nullptr;
  std::optional<Entity> widget_;
  Entity sensor_;
  int shown_at_ = 0;
  bool done_ = false;
};

std::array<int, 3> rgb(const af::image::Image& image, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4;
  return {std::to_integer<int>(image.data[i]), std::to_integer<int>(image.data[i + 1]),
          std::to_integer<int>(image.data[i + 2])};
}

TEST(CameraViewportWidget, ShowsTheSensorImageOneToOneInsideItsBorderOverTheMainCamera) {
  auto pictures = std::make_shared<Pictures>();
  auto script = std::make_shared<WidgetScript>(pictures);
  DelegateScript delegate;
  delegate.frames = 0;  // the script ends the run
  delegate.configure = [script](af::app::App& app) { script->configure(app); };
  delegate.update = [script](af::ecs::World& world, int frame) { script->update(world, frame); };
  tarvenapp::app::TarvenApp(tarvenapp::app::AppSettings{}, scripted(std::move(delegate))).run();

  ASSERT_EQ(pictures->failure, "");
  EXPECT_TRUE(pictures->validation_errors.empty()) << pictures->validation_errors.front();
  ASSERT_TRUE(pictures->window && pictures->sensor);
  const af::image::Image& window = *pictures->window;
  const af::image::Image& sensor = *pictures->sensor;
  ASSERT_EQ(sensor.width, kImageWidth);
  ASSERT_EQ(sensor.height, kImageHeight);
  const auto [ox, oy] = pictures->origin;
  const auto crop_left = static_cast<std::uint32_t>(ox) + kCropLeft, crop_top = static_cast<std::uint32_t>(oy) + kCropTop;
  ASSERT_GE(window.width, crop_left + kCrop);
  ASSERT_GE(window.height, crop_top + kCrop);
  EXPECT_TRUE(app_framework_testing::matches_golden(crop(window, crop_left, crop_top, kCrop), "tarvenapp",
                                                    "camera_viewport_widget"));

  // Sensor pixel (x, y) is window pixel (origin + left + border + x, origin + top + border
  // + y): the block's face at the image's centre, and both of its corners.
  const int left = ox + kLeft, top = oy + kTop;
  for (const auto [x, y] : {std::array<int, 2>{48, 36}, {0, 0}, {95, 71}})
    EXPECT_EQ(rgb(window, left + kBorder + x, top + kBorder + y), rgb(sensor, x, y)) << x << ", " << y;
  // The border: linear white, sRGB-encoded 1.055 · 1^(1/2.4) − 0.055 = 1 → 255.
  EXPECT_EQ(rgb(window, left + 2, top + 40), (std::array<int, 3>{255, 255, 255}));
}

}  // namespace
}  // namespace tarvenapp_test
