// A Ctrl-drag with the mouse under Xvfb: the humanoid plays until it lies on the ground,
// then xdotool holds Ctrl, presses the left button on its head (a geometry of the torso
// link), moves the pointer up and lets go; meanwhile the torso rises.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app_framework/ecs/query.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework_testing/x11_driver.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "support/sim_state.hpp"
#include "support/step_runner.hpp"
#include "tarvenapp/app/tarven_app.hpp"
#include "tarvenapp/physdrag/phys_drag.hpp"
#include "tarvensim/plugins/pickdrag/pick_drager.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvenapp::physdrag {
namespace {

namespace af = app_framework;
namespace xt = app_framework_testing;
using tarvenapp_test::Step;
using tarvenapp_test::StepRunner;

// The examples directory is looked up beside the test data one. With TARVEN_TESTDATA unset the
// path starts from the working directory, as in <cwd>/../testdata/../examples/humanoid.xml.
// absolute() keeps the ".." parts, so the test data directory itself has to exist for the file to
// open.
std::filesystem::path humanoid_file() {
  const char* testdata = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::absolute(std::filesystem::path(testdata ? testdata : "../testdata") / ".." / "examples" /
                                   "humanoid.xml");
}

// Null until a model is set and a first instance exists, which lets the first step poll this from
// the start. The later steps dereference the result unchecked, relying on that first step having
// passed. The pointer leads into the simulation resource, so it is fetched anew for each use.
const tarvensim::SceneInstance* world_0(af::ecs::World& world) {
  const auto& sim = world.resource<tarvensim::TarvenSim>();
  if (!sim.model || sim.instances.instances.empty()) return nullptr;
  return &sim.instances.instances[0];
}

// Needs a model and a first instance: call it only once world_0 has returned non-null.
tarvensim_hl::model::Pose torso_pose(af::ecs::World& world) {
  const auto& sim = world.resource<tarvensim::TarvenSim>();
  return tarvensim_hl::model::SceneTreeViewer(*sim.model).get_link_by_name("torso").get_pose(world_0(world)->state);
}

/// Where the system camera shows `point` in the window, in pixels from the top left, for
/// its viewport at (x0, y0) of w × h pixels: clip = P·V⁻¹·p, x = x0 + (ndc_x + 1)/2·w,
/// y = y0 + (1 − ndc_y)/2·h.
std::optional<Eigen::Vector2i> on_screen(af::ecs::World& world, const Eigen::Vector3f& point) {
  const auto cameras = af::ecs::query<std::tuple<af::render::Camera, af::render::Projection, af::transform::GlobalTransform>,
                                      af::ecs::With<render_toolkit::spawn::camera::SystemCamera>>(world)
                           .items();
  // The projection is defined for exactly one system camera; with none or several the result is
  // empty, and the first step's assertion fails.
  if (cameras.size() != 1) return std::nullopt;
  const auto& [camera, projection, global] = cameras.front();
  // The editor's viewport places the camera; the whole 1280 × 720 window without one.
  const af::render::Viewport viewport = camera.viewport.value_or(af::render::Viewport{0, 0, 1280, 720});
  const auto width = static_cast<float>(viewport.width), height = static_cast<float>(viewport.height);
  const Eigen::Vector4f clip =
      projection.clip_from_view(width, height) * global.affine.inverse().matrix() * point.homogeneous();
  const Eigen::Vector2f ndc = clip.head<2>() / clip.w();
  // Window y grows downwards while ndc y grows upwards, hence 1 − ndc_y. In the full 1280 × 720
  // window, ndc (0.5, 0.5) gives x = 1.5 / 2 · 1280 = 960 and y = 0.5 / 2 · 720 = 180.
  return Eigen::Vector2i(static_cast<int>(viewport.x) + static_cast<int>((ndc.x() + 1.0f) / 2.0f * width),
                         static_cast<int>(viewport.y) + static_cast<int>((1.0f - ndc.y()) / 2.0f * height));
}

TEST(PhysDragWindow, ACtrlDragUpwardsRaisesTheHumanoidsTorsoWhileTheSimulationPlays) {
  std::string window_id;
  Eigen::Vector2i head;
  float lying_z = 0.0f, highest_z = 0.0f;
  bool grabbed_torso = false;
  const auto xdotool = [&](std::vector<std::string> args) {
    // window_id is captured by reference because it is still empty when the step list is built;
    // the first step's action fills it in. args is copied, since it ends with the outer call.
    return [&window_id, args](af::ecs::World&, unsigned long) {
      std::vector<std::string> call = args;
      for (std::string& arg : call)
        if (arg == "WINDOW") arg = window_id;
      xt::xdotool(call);
    };
  };
  const auto dragging = [](af::ecs::World& world) { return world.resource<DesktopDragState>().dragging; };
  // Keeps the running maximum, so a torso that sinks back between two polls does not undo the
  // height already reached, and the final expectation reads the same value.
  const auto note_height = [&](af::ecs::World& world) {
    highest_z = std::max(highest_z, torso_pose(world).position.z());
    return highest_z;
  };
  // Each entry is a name, a condition to wait for and the action that follows it. Ctrl goes down
  // before the button and comes up after it, so it is held for the whole drag.
  StepRunner runner({
      {"the humanoid lying on the ground after two simulated seconds",
       [&](af::ecs::World& world, unsigned long) {
         const tarvensim::SceneInstance* world0 = world_0(world);
         // The null test must come first, as both calls after it use the instance.
         return world0 && tarvenapp_test::steps_of(*world0) > 400 && torso_pose(world).position.z() < 0.5f;
       },
       [&](af::ecs::World& world, unsigned long window) {
         window_id = std::to_string(window);
         const tarvensim_hl::model::Pose torso = torso_pose(world);
         // Both heights start from the lying pose, so the rise of 0.3 is measured from there.
         lying_z = highest_z = torso.position.z();
         // The head's centre, 0.19 along the torso's own z axis.
         const std::optional<Eigen::Vector2i> shown =
             on_screen(world, torso.position + torso.rotation * Eigen::Vector3f(0, 0, 0.19f));
         // On failure this leaves only the lambda, before the empty optional is read.
         ASSERT_TRUE(shown);
         head = *shown;
         // Focus comes first so that the later Ctrl key press reaches this window.
         xt::xdotool({"windowfocus", "--sync", window_id});
         xt::xdotool({"mousemove", "--window", window_id, std::to_string(head.x()), std::to_string(head.y())});
       }},
      {"the pointer over the head", tarvenapp_test::always, xdotool({"keydown", "ctrl"})},
      {"ctrl held", tarvenapp_test::always, xdotool({"mousedown", "1"})},
      {"the drag started", [&](af::ecs::World& world, unsigned long) { return dragging(world); },
       [&](af::ecs::World& world, unsigned long) {
         const tarvensim::SceneInstance& world0 = *world_0(world);
         const auto& drag = world0.state.get<tarvensim::plugins::pickdrag::PickDrager>();
         const auto& frames = world0.state.get<tarvensim_core::data::kinematics::GlobalTransforms>().transforms;
         // The grabbed link is recognised by its position, which must match the torso's within
         // 1e-5. drag.link is tested before it is dereferenced.
         grabbed_torso = drag.link && (frames.at(*drag.link).translation - torso_pose(world).position).norm() < 1e-5f;
         // Subtracting 150 pixels moves the pointer straight up.
         xt::xdotool({"mousemove", "--window", window_id, std::to_string(head.x()), std::to_string(head.y() - 150)});
       }},
      {"the torso raised by 0.3", [&](af::ecs::World& world, unsigned long) { return note_height(world) > lying_z + 0.3f; },
       xdotool({"mouseup", "1"})},
      {"the button released", [&](af::ecs::World& world, unsigned long) { return !dragging(world); },
       xdotool({"keyup", "ctrl"})},
  });
  tarvenapp_test::DelegateScript script = runner.script();
  app::AppSettings settings;
  // The first step waits for simulation steps to pass, so the simulation has to start out playing.
  settings.play = true;
  settings.setup_scene.scene = app::File{humanoid_file().string()};
  settings.phys_drag = true;
  app::TarvenApp(std::move(settings), tarvenapp_test::scripted(std::move(script))).run();
  EXPECT_EQ(runner.timed_out, "");
  // Stays false if the drag step's action never ran.
  EXPECT_TRUE(grabbed_torso);
  EXPECT_GT(highest_z, lying_z + 0.3f);
}

}  // namespace
}  // namespace tarvenapp::physdrag
