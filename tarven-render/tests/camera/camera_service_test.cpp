// The camera commands and the pose report on a service world without the shell's scenes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app_framework/transform/transform.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarven_render/camera/camera_commands.hpp"
#include "tarven_render/camera/system_camera_pose.hpp"
#include "tarven_render/framework/state/client_state_registry.hpp"
#include "tarven_render/service/deferred_commands.hpp"
#include "tarven_utils/channel/channel.hpp"

namespace tarven_render::camera {
namespace {

namespace af = app_framework;

TEST(CameraCommands, ShellCommandErrorsGoToTheErrorHandlerUnderTheShellCommandsName) {
  struct Case {
    const char* name;
    // apply is called on an rvalue and uses the command up. Holding it by unique_ptr also makes
    // Case move-only, and the array is not const so that the loop can move from it.
    std::unique_ptr<command::SyncCommand> command;
    std::string reported;
  };
  Case cases[] = {
      {"main camera", std::make_unique<ChangeMainCamera>(MainCameraIndex{0, 7}),
       "tarvenapp::command::SwitchMainCameraCmd: Resource does not exist"},
      {"scene camera switch", std::make_unique<SetCameraActive>(MainCameraIndex{3, 0}, false),
       "tarvenapp::command::ChangeCameraStateCmd: Resource does not exist"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    af::ecs::World world;
    std::vector<std::string> reported;
    // Installed before any command runs. Source and message are joined so that one comparison
    // covers both the name an error is filed under and its text.
    world.set_error_handler([&](std::string_view source, std::string_view message) {
      reported.push_back(std::string(source) + ": " + std::string(message));
    });
    // Has to exist before the command is applied, because shell work is put off into this
    // resource's queue.
    world.insert_resource(service::DeferredCommands{});
    std::move(*c.command).apply(world);
    // The put-off work runs here, in the same world, so the error handler hears of its failures.
    world.resource<service::DeferredCommands>().queue.apply(world);
    // Comparing whole lists also demands that the failure is reported exactly once.
    EXPECT_EQ(reported, std::vector<std::string>{c.reported});
  }
}

TEST(CameraCommands, WithoutASystemCameraPoseViewAndSwitchChangeNothing) {
  af::ecs::World world;
  // Has a transform but no SystemCamera. A pose command that took whichever transform it found
  // would move it to (5, 5, 5).
  const af::ecs::Entity other = world.spawn(af::transform::Transform::from_xyz(1, 2, 3));
  std::vector<std::string> reported;
  world.set_error_handler([&](std::string_view source, std::string_view) { reported.emplace_back(source); });
  world.insert_resource(service::DeferredCommands{});
  ChangeSystemCameraPose(Eigen::Vector3f(5, 5, 5), std::nullopt).apply(world);
  ChangeSystemCameraView(Eigen::Vector3f::Zero(), 2, 10, 20).apply(world);
  SetCameraActive(SystemCameraTarget{}, false).apply(world);
  // Run here as well, so that an error from put-off work would reach the handler before the list
  // is checked for being empty.
  world.resource<service::DeferredCommands>().queue.apply(world);
  EXPECT_EQ(world.get<af::transform::Transform>(other)->translation, Eigen::Vector3f(1, 2, 3));
  EXPECT_TRUE(reported.empty());
}

/// A system camera 2 × scaled, turned 90° about z, at (1, 2, 3).
af::transform::GlobalTransform scaled_turned_camera() {
  // The affine multiplies the rotation by the scale, so the columns of its linear part have length
  // 2. A rotation read from it without taking the scale out would not come out as the unit
  // quaternion the test expects.
  af::transform::Transform t = af::transform::Transform::from_xyz(1, 2, 3);
  t.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(float(M_PI / 2), Eigen::Vector3f::UnitZ()));
  t.scale = Eigen::Vector3f::Constant(2);
  return af::transform::GlobalTransform{t.affine()};
}

TEST(SystemCameraPoseReport, SentWhenTheCameraMovedWithAUnitRotation) {
  af::ecs::World world;
  // Spawned with a GlobalTransform and no Transform, so the reported pose can come only from the
  // global one.
  const af::ecs::Entity camera = world.spawn(render_toolkit::spawn::camera::SystemCamera{}, scaled_turned_camera());
  auto [events, received] = tarven_utils::channel::unbounded<command::ServiceEventBox>();
  framework::state::ClientStateRegistry states;
  // The report's apply writes into this mirror, so it must be registered before the first event is
  // applied.
  ASSERT_TRUE(states.register_state(CameraStateManager{}));
  event_buffer::EventBuffer buffer;
  // The tick goes up before the report runs, as it would between frames; change detection compares
  // ticks to tell a new write from one already reported.
  const auto next_frame = [&world, &events]() {
    world.increment_change_tick();
    report_system_camera_pose(world, events);
  };

  // A freshly spawned transform counts as changed, so the first frame reports without any move.
  next_frame();
  auto first = received.try_recv();
  ASSERT_TRUE(first);
  std::move(**first).apply(states, buffer);
  // Stays bound to the registered state, so the check after the second report reads the new values
  // through it.
  const CameraStateManager& mirror = states.require<CameraStateManager>();
  EXPECT_TRUE(mirror.system_position.isApprox(Eigen::Vector3f(1, 2, 3)));
  // cos 45° = sin 45° = √½: (0, 0, √½, √½), scalar last.
  EXPECT_TRUE(mirror.system_rotation.coeffs().isApprox(Eigen::Vector4f(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)), 1e-6f));

  next_frame();
  EXPECT_FALSE(received.try_recv()) << "a frame in which the camera did not move";

  // Gives the write below a tick of its own, later than the last report's. next_frame then raises
  // it once more, so the report sees a change made since it last ran.
  world.increment_change_tick();  // the moving system's run
  auto global = world.get_mut<af::transform::GlobalTransform>(camera);
  (*global)->affine.translation() = Eigen::Vector3f(4, 5, 6);
  next_frame();
  auto moved = received.try_recv();
  ASSERT_TRUE(moved);
  std::move(**moved).apply(states, buffer);
  EXPECT_TRUE(mirror.system_position.isApprox(Eigen::Vector3f(4, 5, 6)));
}

}  // namespace
}  // namespace tarven_render::camera
