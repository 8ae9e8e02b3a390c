/*
 * Builds the default plug-in group, checks the exact order of its members, then runs one frame of
 * an app made from it. The frame shows the members working together: time advances, a transform is
 * propagated and the render sub-app exists. The step of the clock is fixed by hand, so the result
 * does not depend on how long the frame takes.
 */
#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/terminal_ctrl_c.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/default_plugins.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/transform/transform.hpp"

namespace {

using namespace app_framework;
using namespace std::chrono_literals;

TEST(DefaultPlugins, MembersInOrderAndAWorkingFrame) {
  // The window shell is there in builds with the GPU stack, right after the window plug-in.
  std::vector<std::string> names = DefaultPlugins{}.build().enabled_names();
  const std::string shell = "app_framework::window::glfw::WindowShellPlugin";
  // Taking the shell out of the names lets one expected list serve builds with and without it.
  if (const auto at = std::ranges::find(names, shell); at != names.end()) {
    EXPECT_EQ(*(at - 1), "app_framework::window::WindowPlugin");
    names.erase(at);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"app_framework::app::TaskPoolPlugin", "app_framework::app::TimePlugin",
                                             "app_framework::app::FrameCountPlugin",
                                             "app_framework::app::FrameTimeDiagnosticsPlugin",
                                             "app_framework::transform::TransformPlugin",
                                             "app_framework::input::InputPlugin", "app_framework::window::WindowPlugin",
                                             "app_framework::app::TerminalCtrlCHandlerPlugin",
                                             "app_framework::asset::AssetPlugin", "app_framework::render::RenderPlugin",
                                             "app_framework::image::ImagePlugin",
                                             "app_framework::render::CorePipelinePlugin",
                                             "app_framework::render::AntiAliasingPlugin", "app_framework::pbr::PbrPlugin",
                                             "app_framework::gizmos::GizmoPlugin",
                                             "app_framework::ui::UiPlugin"}));
  app::App app;
  app.add_plugins(DefaultPlugins{}.build().disable<app::TerminalCtrlCHandlerPlugin>());
  // The resource comes with the plug-ins, so it is set after they are added. With a manual step,
  // one update moves elapsed from 0 to exactly 10 ms.
  app.world().resource<app::TimeUpdateStrategy>().manual_step = 10ms;
  const ecs::Entity e = app.world().spawn(transform::Transform::from_xyz(1, 2, 3));
  app.update();
  EXPECT_EQ(app.world().resource<app::Time>().elapsed, 10ms);
  // The entity was spawned with a Transform alone and has no parent, so the global translation
  // equals the local one.
  EXPECT_EQ(app.world().get<transform::GlobalTransform>(e)->translation(), Eigen::Vector3f(1, 2, 3));
  EXPECT_NE(app.find_sub_app(render::RenderApp), nullptr);
  EXPECT_FALSE(app.is_plugin_added<app::TerminalCtrlCHandlerPlugin>());
}

}  // namespace
