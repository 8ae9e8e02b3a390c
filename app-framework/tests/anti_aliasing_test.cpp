/*
 * Checks how the anti-aliasing plug-in treats a camera's sample setting: an unsupported request is
 * reported once, and the setting is mirrored to the camera's counterpart in the render world. Both
 * tests spawn cameras in a fresh app, run frames and then look at the captured log or at the
 * render world.
 */
#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/core_3d_plugin.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace {

using namespace app_framework;

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(AntiAliasing, ACameraAskingForMoreSamplesLogsOneErrorAndOffLogsNone) {
  app::App app;
  app.add_plugins(render::AntiAliasingPlugin{});
  const ecs::Entity four = app.world().spawn(render::Msaa::Sample4);
  app.world().spawn(render::Msaa::Off);
  tarven_log_testing::LogCapture log;
  // Three frames show that the error isn't repeated while the setting stays the same.
  for (int i = 0; i < 3; ++i) app.update();
  const std::string text = "app_framework::render|error|Camera " + std::to_string(four.index) +
                           " asks for 4 MSAA samples, but only one sample is supported: it renders with one";
  EXPECT_EQ(count(log.text(), text), 1u) << log.text();
  // The total over all errors is also one, so the camera set to Off added none.
  EXPECT_EQ(count(log.text(), "|error|"), 1u) << log.text();
}

TEST(AntiAliasing, TheSettingFollowsEachCameraIntoTheRenderWorld) {
  app::App app;
  app.add_plugins(render::RenderPlugin{});
  app.add_plugins(render::AntiAliasingPlugin{});
  const ecs::Entity camera = app.world().spawn(render::Msaa::Sample4, render::SyncToRenderWorld{});
  app.update();
  ecs::World& render = render::render_app(app).world();
  const ecs::Entity twin = app.world().get<render::RenderEntity>(camera)->id;
  ASSERT_NE(render.get<render::Msaa>(twin), nullptr);
  EXPECT_EQ(*render.get<render::Msaa>(twin), render::Msaa::Sample4);
  // Removal has to travel as well: after the next frame the twin must have lost the component, not
  // kept its last value.
  app.world().remove<render::Msaa>(camera);
  app.update();
  EXPECT_EQ(render.get<render::Msaa>(twin), nullptr);
}

}  // namespace
