// Image cameras follow their enabled switch; window cameras are left to the viewports.

#include <gtest/gtest.h>

#include "app_framework/app/main_schedules.hpp"
#include "app_framework/camera/pan_orbit_camera.hpp"
#include "app_framework/render/camera.hpp"
#include "render_toolkit/driver/camera_input.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "support/camera_app.hpp"
#include "tarvenapp/visual/camera/camera_enabled.hpp"
#include "tarvenapp/visual/camera/multibody_camera_plugin.hpp"

namespace {

using namespace tarvenapp::visual::camera;
namespace af = app_framework;
using Entity = af::ecs::Entity;

// Adds MultibodyCameraPlugin to an app, spawns cameras with various targets and switches, and
// reads their is_active flags after an update. The plug-in copies CameraEnabled into the flag of
// cameras that draw into images, leaves alone those marked WindowCamera or lacking the switch, and
// writes only on a change. The fixture covers these rules; the two free tests build their own apps
// because there the moment at which the plug-in is added matters.
class CameraOutputsTest : public ::testing::Test {
protected:
  CameraOutputsTest() { app.app.add_plugins(MultibodyCameraPlugin{}); }

  af::render::Camera engine_camera(bool image, bool active) {
    af::render::Camera camera;
    camera.is_active = active;
    if (image) camera.target = af::render::ImageTarget{app.images().add(af::image::Image{}), 1.0f};
    else camera.target = af::render::WindowTarget{app.window};
    return camera;
  }
  bool active(Entity e) { return app.get<af::render::Camera>(e)->is_active; }

  // Constructed before the body of the constructor runs, so the plug-in is added to a finished
  // app.
  tarvenapp_test::CameraApp app;
};

// The outcome is enabled and image together, whatever the flag was before. The last two rows draw
// into a window without being marked WindowCamera, and they go inactive even when enabled.
TEST_F(CameraOutputsTest, NonWindowCamerasAreActiveExactlyWhileEnabledOnAnImage) {
  const struct {
    bool enabled, image, active_before, active_after;
  } cases[] = {
      {true, true, false, true},   {true, true, true, true},    {false, true, true, false},
      {false, true, false, false}, {true, false, true, false},  {false, false, true, false},
  };
  std::vector<Entity> cameras;
  for (const auto& c : cases)
    cameras.push_back(app.world().spawn(engine_camera(c.image, c.active_before), CameraEnabled{c.enabled}));
  // One update serves all rows, so cameras with different outcomes are handled side by side.
  app.app.update();
  for (std::size_t i = 0; i < cameras.size(); ++i) EXPECT_EQ(active(cameras[i]), cases[i].active_after) << i;
}

TEST_F(CameraOutputsTest, WindowCamerasAndCamerasWithoutTheSwitchAreLeftAlone) {
  // Starts active with its switch off, so the sync would turn it off if the WindowCamera component
  // did not exclude it.
  const Entity window_camera = app.world().spawn(engine_camera(false, true), CameraEnabled{false},
                                                 render_toolkit::spawn::camera::WindowCamera{});
  // Has an image target but no switch; its flag must stay as spawned.
  const Entity unmanaged = app.world().spawn(engine_camera(true, false));
  app.app.update();
  EXPECT_TRUE(active(window_camera));
  EXPECT_FALSE(active(unmanaged));
}

TEST_F(CameraOutputsTest, AFlagIsWrittenOnlyWhenItChanges) {
  const Entity camera = app.world().spawn(engine_camera(true, true), CameraEnabled{true});
  app.app.update();
  // Taken after the first update so that the spawn itself is not counted. An assignment of an
  // equal value would still move this tick and make the camera look changed to others.
  const af::ecs::Tick written = app.world().storage<af::render::Camera>()->ticks_mut(camera)->changed;
  app.app.update();
  EXPECT_EQ(app.world().storage<af::render::Camera>()->ticks_mut(camera)->changed, written);
  (*app.world().get_mut<CameraEnabled>(camera))->value = false;
  app.app.update();
  EXPECT_FALSE(active(camera));
  // The counterpart of the check above: a real change does move the tick, so the equal ticks
  // before were not a blind spot.
  EXPECT_NE(app.world().storage<af::render::Camera>()->ticks_mut(camera)->changed, written);
}

TEST(MultibodyCameraPluginTest, TheOrbitInputSeesTheFlagsOfThisFrame) {
  // The input system is declared first, so only the plug-in's ordering puts the sync before it.
  tarvenapp_test::CameraApp app;
  // Collects what the probe reads in the input set, one entry per camera and frame.
  std::vector<bool> seen;
  app.app.add_systems(af::app::PostUpdate,
                      af::app::system("orbit_input_probe", [&seen](af::ecs::Query<af::render::Camera> cameras) {
                        cameras.for_each([&seen](const af::render::Camera& c) { seen.push_back(c.is_active); });
                      }).in_set(render_toolkit::driver::camera_input::CameraInputSystemSet));
  app.app.add_plugins(MultibodyCameraPlugin{});
  af::render::Camera camera;
  // Spawned inactive but enabled: the probe reads true only if the sync has already run in this
  // frame, and false if it came later.
  camera.is_active = false;
  camera.target = af::render::ImageTarget{app.images().add(af::image::Image{}), 1.0f};
  app.world().spawn(camera, CameraEnabled{true});
  app.app.update();
  EXPECT_EQ(seen, std::vector<bool>{true});
}

TEST(MultibodyCameraPluginTest, ProvidesTheActiveCameraRecordKeepingOneThatExists) {
  af::app::App fresh;
  fresh.add_plugins(MultibodyCameraPlugin{});
  // Without a record beforehand the plug-in supplies one that names no camera.
  EXPECT_EQ(fresh.world().resource<af::camera::ActiveCameraData>().entity, std::nullopt);

  af::app::App manual;
  // The record goes in before the plug-in, with manual set as the trace to look for; overwriting
  // it with a new record could lose that choice.
  manual.insert_resource(af::camera::ActiveCameraData{std::nullopt, std::nullopt, std::nullopt, true});
  manual.add_plugins(MultibodyCameraPlugin{});
  EXPECT_TRUE(manual.world().resource<af::camera::ActiveCameraData>().manual);
}

}  // namespace
