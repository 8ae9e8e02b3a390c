// The client's camera calls: what they change in the mirror and what they queue.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/service_script.hpp"
#include "tarven_render/camera/camera_commands.hpp"
#include "tarven_render/camera/camera_state_manager.hpp"
#include "tarven_render/camera/system_camera_pose.hpp"
#include "tarven_render/client/render_app.hpp"

namespace tarven_render::camera {
namespace {

using namespace std::chrono_literals;
using client::RenderApp;

/// A client whose service takes frames and does nothing with them; its mirror lists
/// scene cameras (0, 0) and (0, 1), as after launching a two-camera model.
std::unique_ptr<RenderApp> two_camera_client() {
  // The service side just keeps its channels served. The tests in this file read the client's
  // states and call no sync, so no frame carries the queued commands away before they are looked
  // at.
  auto app = RenderApp::start(test::headless_options(), [](client::ServiceChannels channels, options::AppOptions) {
    test::serve_until_exit(channels);
  });
  auto& cameras = app->states().require_mut<CameraStateManager>();
  // Written straight into the mirror in place of a launch, so the setup queues nothing. Keys are
  // {scene, camera} and the value tells whether that camera is active; both start active, and no
  // main camera is set.
  cameras.scene_cameras = {{{0, 0}, true}, {{0, 1}, true}};
  return app;
}

/// The queued commands, described: "main none", "main 0/1", "active 0/1 off",
/// "active system off", "pose -/rotation", "view".
std::vector<std::string> take_queued(RenderApp& app) {
  std::vector<std::string> out;
  const auto on_off = [](bool active) { return active ? " on" : " off"; };
  // take() hands over the queued commands and the loop keeps their order. A command of another
  // type adds no entry, so a new camera command needs its own branch here to show up in the
  // expected lists.
  for (const auto& command : app.states().require_mut<command::CommandQueue>().take()) {
    if (const auto* main = dynamic_cast<const ChangeMainCamera*>(command.get())) {
      out.push_back(main->camera() ? "main " + std::to_string(main->camera()->scene) + "/" +
                                         std::to_string(main->camera()->camera)
                                   : "main none");
    } else if (const auto* active = dynamic_cast<const SetCameraActive*>(command.get())) {
      // The target is a variant. A null pointer from get_if means it holds no scene camera index,
      // and that is described as the system camera.
      const auto* scene = std::get_if<MainCameraIndex>(&active->target());
      out.push_back("active " + (scene ? std::to_string(scene->scene) + "/" + std::to_string(scene->camera) : "system") +
                    on_off(active->active()));
    } else if (const auto* pose = dynamic_cast<const ChangeSystemCameraPose*>(command.get())) {
      // Tells which parts the command carries, not their values.
      out.push_back(std::string("pose ") + (pose->position() ? "position" : "-") + "/" +
                    (pose->rotation() ? "rotation" : "-"));
    } else if (dynamic_cast<const ChangeSystemCameraView*>(command.get())) {
      out.push_back("view");
    }
  }
  return out;
}

using Strings = std::vector<std::string>;

TEST(CameraClient, CallsChangeTheMirrorAtOnceAndQueueTheirCommand) {
  struct Case {
    const char* name;
    // These return void because a failing ASSERT_TRUE leaves its function with a bare return. It
    // ends just the lambda, so the mirror and queue checks of that case still run.
    std::function<void(RenderApp&)> call;
    std::function<bool(const CameraStateManager&)> mirrored;
    Strings queued;
  };
  // A 90° turn about z has coefficients of about (0, 0, 0.707, 0.707), scalar last. The check
  // below compares them exactly, which holds as long as the client stores the given floats
  // unchanged.
  const Eigen::Quaternionf quarter_turn(Eigen::AngleAxisf(float(M_PI / 2), Eigen::Vector3f::UnitZ()));
  const Case cases[] = {
      {"a scene camera made main", [](RenderApp& app) { ASSERT_TRUE(app.set_main_camera(1)); },
       [](const CameraStateManager& m) { return m.main_camera == MainCameraIndex{0, 1}; }, {"main 0/1"}},
      {"none gives the window back to the system camera",
       [](RenderApp& app) {
         // Making a camera main first gives the second call something to undo. Both commands are
         // expected, so a later call does not replace an earlier one that is still queued.
         ASSERT_TRUE(app.set_main_camera(1));
         ASSERT_TRUE(app.set_main_camera(std::nullopt));
       },
       [](const CameraStateManager& m) { return !m.main_camera; }, {"main 0/1", "main none"}},
      {"a scene camera switched off", [](RenderApp& app) { ASSERT_TRUE(app.set_camera_active(0, 1, false)); },
       [](const CameraStateManager& m) { return !m.scene_cameras.at({0, 1}) && m.scene_cameras.at({0, 0}); },
       {"active 0/1 off"}},
      {"the system camera switched off reads off before any sync",
       [](RenderApp& app) { app.set_system_camera_active(false); },
       [](const CameraStateManager& m) { return !m.system_active; }, {"active system off"}},
      {"a pose of only a rotation keeps the position and sends none",
       [quarter_turn](RenderApp& app) { app.set_system_camera_pose(std::nullopt, quarter_turn); },
       [quarter_turn](const CameraStateManager& m) {
         // The mirror starts at position zero. A missing position must leave it alone and stay
         // missing in the command too; filling it in from the mirror would read "pose
         // position/rotation".
         return m.system_position == Eigen::Vector3f::Zero() && m.system_rotation.coeffs() == quarter_turn.coeffs();
       },
       {"pose -/rotation"}},
      {"a view waits for the service's pose report",
       [](RenderApp& app) { app.set_system_camera_view(Eigen::Vector3f(1, 2, 3), 4, 30, 60); },
       [](const CameraStateManager& m) {
         // Position and rotation are still at their start values here: the call only queues its
         // command, and the mirror moves once a SetSystemCameraPose event is applied.
         return m.system_position == Eigen::Vector3f::Zero() && m.system_rotation.coeffs() == Eigen::Quaternionf::Identity().coeffs();
       },
       {"view"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new client for each case, because the mirror and the queue both keep what earlier calls
    // left in them.
    auto app = two_camera_client();
    c.call(*app);
    EXPECT_TRUE(c.mirrored(app->states().require<CameraStateManager>()));
    EXPECT_EQ(take_queued(*app), c.queued);
  }
}

TEST(CameraClient, ACameraTheLaunchedModelLacksIsRefusedAndNothingChanges) {
  struct Case {
    const char* name;
    std::function<std::expected<void, std::string>(RenderApp&)> call;
  };
  // The mirror's keys are {0, 0} and {0, 1}. Camera 2 is therefore the first number past the end,
  // while (1, 0) uses a camera number that exists in scene 0 under a scene that does not exist.
  const Case cases[] = {
      {"main camera past the model's cameras", [](RenderApp& app) { return app.set_main_camera(2); }},
      {"switching a camera past the model's cameras", [](RenderApp& app) { return app.set_camera_active(0, 2, false); }},
      {"switching a camera of a scene past the scenes", [](RenderApp& app) { return app.set_camera_active(1, 0, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = two_camera_client();
    // A copy, not a reference: the comparison below needs the flags as they were before the call.
    const auto before = app->states().require<CameraStateManager>().scene_cameras;
    const auto result = c.call(*app);
    // An ASSERT, since calling error() on a result that holds a value is undefined behaviour.
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "invalid scene camera index");
    EXPECT_EQ(app->states().require<CameraStateManager>().scene_cameras, before);
    EXPECT_FALSE(app->states().require<CameraStateManager>().main_camera);
    // The index is checked before anything is queued, so the service never hears of a refused
    // call.
    EXPECT_EQ(take_queued(*app), Strings{});
  }
}

TEST(CameraClient, APoseReportWritesThePartsItCarries) {
  auto app = two_camera_client();
  event_buffer::EventBuffer events;
  const Eigen::Quaternionf turned(Eigen::AngleAxisf(0.5f, Eigen::Vector3f::UnitX()));
  // Each report carries one part, first a position and then a rotation. If a missing part were
  // written as a default, the second report would put the position back to zero and the check
  // below would fail.
  SetSystemCameraPose(Eigen::Vector3f(1, 2, 3), std::nullopt).apply(app->states(), events);
  SetSystemCameraPose(std::nullopt, turned).apply(app->states(), events);
  const auto& cameras = app->states().require<CameraStateManager>();
  EXPECT_EQ(cameras.system_position, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(cameras.system_rotation.coeffs(), turned.coeffs());
}

}  // namespace
}  // namespace tarven_render::camera
