// Captures on the real render service, headless on lavapipe: a scene camera's picture,
// the requests answered at once with an error, and a reply nobody waits for any more.

#include <chrono>
#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/asset/assets.hpp"
#include "app_framework/render/camera.hpp"
#include "support/models.hpp"
#include "support/service_probe.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_render/capture/captures.hpp"
#include "tarven_render/capture/process_capture.hpp"
#include "tarven_render/client/render_app.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvensim/plugins/camera/render_target.hpp"

namespace tarven_render::capture {
namespace {

namespace af = app_framework;

constexpr std::uint32_t kSide = 32;
/// How many frames a capture may take on lavapipe.
constexpr int kFrameLimit = 60;

// A red block on a grey floor, seen from the front and above.
constexpr const char* kBoxScene = R"(<mujoco>
  <worldbody>
    <light name="sun" directional="true" pos="0 0 5" dir="0.3 0.2 -1"/>
    <geom name="floor" type="plane" size="5 5 0.1" rgba="0.5 0.5 0.5 1"/>
    <geom name="block" type="box" pos="0 0 0.5" size="0.5 0.5 0.5" rgba="0.8 0.2 0.1 1"/>
    <camera name="front" pos="0 -3 2" xyaxes="1 0 0 0 0.6 0.8"/>
  </worldbody>
</mujoco>)";

std::unique_ptr<client::RenderApp> launched_box_scene() {
  tarvensim_core::model::Model model = test::model_from_mjcf(kBoxScene);
  if (auto* cameras = tarvensim::plugins::camera::cameras_mut(model))
    cameras->cameras.at(0).render_target = tarvensim::plugins::camera::image_render_target({kSide, kSide});
  auto app = client::RenderApp::start(test::headless_options());
  EXPECT_TRUE(app->launch({std::nullopt, model.clone(), 1, {}}));
  // One frame of the world's poses places the camera; the service keeps them after.
  const tarvensim::TarvenSim sim = test::sim_of(std::move(model), 1);
  EXPECT_TRUE(app->sync_inner(transform::WorldsFrame{*sim.model, test::world_states(sim), true}));
  return app;
}

Captures& captures_of(client::RenderApp& app) { return app.states().require_mut<Captures>(); }

/// Syncs until the task is no longer pending; its outcome.
TakeOutcome taken_after_frames(client::RenderApp& app, const CaptureTask& task) {
  for (int frame = 0; frame < kFrameLimit; ++frame) {
    if (!app.sync_inner()) return TaskClosed{};
    if (captures_of(app).status(task.id()) != TaskStatus::Pending) break;
  }
  return captures_of(app).try_take(task);
}

/// The RGBA bytes of pixel (x, y).
std::vector<int> pixel(const DynImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * image.width + x) * 4;
  return std::vector<int>(image.pixels.begin() + at, image.pixels.begin() + at + 4);
}

/// Captures camera 0 until the picture shows the block: the scene's pipelines compile
/// on a worker, and until they are ready the camera shows only its clear colour.
std::optional<DynImage> picture_with_the_block(client::RenderApp& app) {
  const auto give_up = std::chrono::steady_clock::now() + test::kServiceLimit;
  while (std::chrono::steady_clock::now() < give_up) {
    CaptureTask task = captures_of(app).req_capture(SceneCamera{0, 0});
    const TakeOutcome outcome = taken_after_frames(app, task);
    EXPECT_EQ(captures_of(app).status(task.id()), TaskStatus::Closed) << "taken";
    const auto* result = std::get_if<CaptureResult>(&outcome);
    const auto* image = result ? std::get_if<DynImage>(&result->value) : nullptr;
    if (!image) {
      ADD_FAILURE() << "no picture";
      return std::nullopt;
    }
    if (pixel(*image, kSide / 2, kSide / 2) != pixel(*image, 0, 0)) return *image;
  }
  ADD_FAILURE() << "the block never showed";
  return std::nullopt;
}

TEST(CaptureService, ASceneCameraCaptureIsItsImageTargetsPicture) {
  auto app = launched_box_scene();
  const std::optional<DynImage> image = picture_with_the_block(*app);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, kSide);
  EXPECT_EQ(image->height, kSide);
  EXPECT_EQ(image->layout, PixelLayout::Rgba8);
  ASSERT_EQ(image->pixels.size(), std::size_t{kSide} * kSide * 4);
  // The camera at (0, −3, 2) looks along (0, 0.8, −0.6) at the block's front face,
  // whose centre (0, −0.5, 0.5) lies at distance 2.9 on that axis: the image centre is
  // block (0.8, 0.2, 0.1), the bottom-left corner floor (0.5, 0.5, 0.5). Lighting and
  // tone mapping desaturate the block, but red stays clearly ahead.
  const std::vector<int> middle = pixel(*image, kSide / 2, kSide / 2), floor = pixel(*image, 0, kSide - 1);
  EXPECT_GT(middle[0], middle[1] + 16) << "red dominates the block";
  EXPECT_GT(middle[0], middle[2] + 16);
  EXPECT_NEAR(floor[0], floor[1], 3) << "the floor is grey";
  EXPECT_NEAR(floor[1], floor[2], 3);
  EXPECT_EQ(middle[3], 255);
}

/// On the service: an inactive extra camera of scene 0 drawing into a 32-bit float
/// image, a format screenshots cannot read back.
int add_float_camera(af::ecs::World& world) {
  auto& images = world.resource<af::asset::Assets<af::image::Image>>();
  auto handle = images.add(af::image::Image::render_target(kSide, kSide, af::render::TextureFormat::R32Float));
  af::render::Camera camera;
  camera.is_active = false;
  camera.target = af::render::ImageTarget{std::move(handle), 1.0f};
  const af::ecs::Entity entity = world.spawn(std::move(camera));
  const af::ecs::Entity scene = world.resource<tarvenapp::render::RenderWorld>().scenes.at(0);
  world.get_mut<tarvenapp::scene::SceneVisualization>(scene).value()->cameras.push_back(entity);
  return 0;
}

TEST(CaptureService, RequestsTheServiceCannotServeAreAnsweredAtOnceWithTheirError) {
  auto app = launched_box_scene();
  ASSERT_TRUE(test::ask_service<int>(*app, add_float_camera));
  struct Case {
    CaptureTarget target;
    std::string message;
  };
  const std::vector<Case> cases = {
      {SceneCamera{1, 0}, kInvalidSceneEntity},
      {SceneCamera{0, 7}, kInvalidCameraEntity},
      {SceneCamera{0, 1}, "Failed to convert screenshot to dynamic image: the texture format R32Float is not supported"},
      {BatchImage{0}, kNoBatchImage},
      {BatchBuffer{0}, kNoSyncRequest},
  };
  std::vector<CaptureTask> tasks;
  for (const Case& c : cases) tasks.push_back(captures_of(*app).req_capture(c.target));
  // Answered within the frame that carries them: the waiting sync returns at once.
  ASSERT_TRUE(app->sync_inner(transform::NoFrameData{}, true));
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(captures_of(*app).try_take(tasks[i]), TakeOutcome(CaptureResult{CaptureResult::Error{cases[i].message}}))
        << i;
  ASSERT_TRUE(app->sync_inner()) << "the service goes on";
}

TEST(CaptureService, ATaskReleasedBeforeItsReplyLeavesAndTheReplyIsOnlyLogged) {
  tarven_log_testing::LogCapture log;  // before the service sets up its logging
  auto app = launched_box_scene();
  std::optional<CaptureTask> task = captures_of(*app).req_capture(SceneCamera{0, 0});
  const RequestId id = task->id();
  ASSERT_TRUE(app->sync_inner());  // the request travels
  task.reset();
  const std::string warning = "|warning|Failed to send capture result: sending on a closed channel";
  for (int frame = 0; frame < kFrameLimit && log.text().find(warning) == std::string::npos; ++frame)
    ASSERT_TRUE(app->sync_inner());
  EXPECT_NE(log.text().find(warning), std::string::npos) << log.text();
  EXPECT_EQ(captures_of(*app).status(id), TaskStatus::Closed);
  CaptureTask again = captures_of(*app).req_capture(SceneCamera{0, 0});
  EXPECT_TRUE(std::holds_alternative<CaptureResult>(taken_after_frames(*app, again))) << "later captures work";
}

TEST(CaptureService, AHeadlessSystemCameraCaptureNeverCompletesAndABoundedWaitLeavesItPending) {
  auto app = launched_box_scene();
  CaptureTask task = app->capture_system_camera();
  CaptureTask again = app->capture_system_camera();
  EXPECT_EQ(captures_of(*app).try_take(again), TakeOutcome(CaptureResult{CaptureResult::Error{kDuplicateRequest}}));
  // Its target is the absent window, which the framework never draws.
  EXPECT_EQ(taken_after_frames(*app, task), TakeOutcome(NotReady{}));
  EXPECT_EQ(captures_of(*app).sync(true, std::chrono::milliseconds(200)),
            std::unexpected(tarven_utils::channel::TryRecvError::Empty));
  EXPECT_EQ(captures_of(*app).status(task.id()), TaskStatus::Pending) << "a later reply can still be taken";
  EXPECT_TRUE(app->sync_inner()) << "the service goes on";
}

}  // namespace
}  // namespace tarven_render::capture
