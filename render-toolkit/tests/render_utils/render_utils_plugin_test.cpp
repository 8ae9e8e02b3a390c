/*
 * Builds finished apps around RenderUtilsPlugin and checks which plug-ins, resources and systems
 * its two flags bring in. The helpers assemble an app and read system names, in running order,
 * from a schedule of the main world or of the render world. No frame is run: the tests look at the
 * finished app, fire one event by hand and send one report by hand through the channel that joins
 * the two worlds.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/image/image_plugin.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/transform/propagate.hpp"
#include "app_framework/window/window_plugin.hpp"
#include "basic_render/overrides.hpp"
#include "batch_render/plugin.hpp"
#include "gpu_ext/extension.hpp"
#include "render_toolkit/render_utils/export.hpp"
#include "render_toolkit/render_utils/override_utils.hpp"
#include "render_toolkit/render_utils/plugin.hpp"

namespace render_toolkit::render_utils {
namespace {

using namespace app_framework;

/// A finished app with a CPU-only render world, the window plug-in when `windowed`.
std::unique_ptr<app::App> utils_app(RenderUtilsPlugin plugin, bool windowed = false) {
  // The plug-in under test goes in last, so what it may look up, the window plug-in included, has
  // already been added. finish() comes before the app is handed out, so the tests see the
  // schedules as they are after set-up.
  auto app = std::make_unique<app::App>();
  app->add_plugins(asset::AssetPlugin{}).add_plugins(image::ImagePlugin{}).add_plugins(transform::TransformPlugin{});
  // Windowed means here that the plug-in is present. No window is opened, and DontExit keeps their
  // absence from ending the app.
  if (windowed) app->add_plugins(window::WindowPlugin::without_windows(window::ExitCondition::DontExit));
  app->add_plugins(render::RenderPlugin{});
  app->add_plugins(std::move(plugin));
  app->finish();
  return app;
}

// Gives the names in running order, so a caller can compare positions as well as look for a name.
std::vector<std::string> order(app::App& app, std::string_view schedule) {
  return app.schedule(schedule).order(app.world());
}
// The render world has its own schedules, so the order must be worked out against that world and
// not against the main one.
std::vector<std::string> render_order(app::App& app) {
  return render::render_app(app).schedule(render::Render).order(render::render_app(app).world());
}
bool has(const std::vector<std::string>& names, std::string_view name) { return std::ranges::find(names, name) != names.end(); }

TEST(RenderUtilsPlugin, WithoutExportOrBatchItAddsTheOverrideCoreAndTheRenderModeOnly) {
  auto app = utils_app({false, false});
  EXPECT_TRUE(app->is_plugin_added<basic_render::OverrideCorePlugin>());
  EXPECT_FALSE(app->is_plugin_added<batch_render::BatchRenderPlugin>());
  EXPECT_FALSE(app->is_plugin_added<gpu_ext::BufferExportPlugin>());
  EXPECT_TRUE(has(order(*app, app::Update), "render_toolkit::render_utils::configure_system_camera"));
  EXPECT_EQ(app->world().resource<CameraRenderModeStatus>(), CameraRenderModeStatus{});
  EXPECT_FALSE(app->world().contains_resource<SyncRequest>());
  EXPECT_FALSE(app->world().contains_resource<MainWorldSync>());
  EXPECT_FALSE(render::render_app(*app).world().contains_resource<RenderWorldSync>());
  EXPECT_FALSE(has(order(*app, app::First), "render_toolkit::render_utils::reset_sync_request"));
  EXPECT_FALSE(has(render_order(*app), "render_toolkit::render_utils::copy_to_export"));

  // Neither flag is set, yet the event still reaches the render mode: its status goes from the
  // default to {true, 0}. Observers have run by the time trigger returns, so no update is needed
  // before the check.
  ecs::trigger(app->world(), scene::RenderWorldEvent::Clean);
  EXPECT_EQ(app->world().resource<CameraRenderModeStatus>(), (CameraRenderModeStatus{true, 0}));
}

TEST(RenderUtilsPlugin, ExportInstallsTheSyncAndWaitsForTheGpuOnlyWithoutAWindow) {
  for (const bool windowed : {false, true}) {
    auto app = utils_app({true, true}, windowed);
    EXPECT_TRUE(app->is_plugin_added<batch_render::BatchRenderPlugin>());
    EXPECT_TRUE(app->is_plugin_added<gpu_ext::BufferExportPlugin>());
    EXPECT_TRUE(app->world().contains_resource<SyncRequest>());
    EXPECT_TRUE(app->world().contains_resource<MainWorldSync>());
    EXPECT_TRUE(render::render_app(*app).world().contains_resource<RenderWorldSync>());
    EXPECT_TRUE(has(order(*app, app::First), "render_toolkit::render_utils::reset_sync_request"));
    EXPECT_TRUE(has(order(*app, app::PreUpdate), "render_toolkit::render_utils::main_world_sync_from_render_world"));
    // Kept in a local because the two iterators below are compared with each other and with end(),
    // which is valid only within one living vector.
    const auto frame = render_order(*app);
    EXPECT_TRUE(has(frame, "render_toolkit::render_utils::copy_to_export"));
    const auto sync = std::ranges::find(frame, "render_toolkit::render_utils::render_world_sync_to_main_world");
    const auto poll = std::ranges::find(frame, "render_toolkit::render_utils::manual_poll");
    ASSERT_NE(sync, frame.end());
    if (windowed) EXPECT_EQ(poll, frame.end()) << "the engine polls the device of a windowed app";
    else EXPECT_GT(poll, sync) << "the wait follows the report's registration";
  }
}

TEST(RenderUtilsPlugin, KeepsARequestAlreadyThereAndTheSenderReachesTheMainWorld) {
  auto app = std::make_unique<app::App>();
  // The request is made before the plug-in is added. If the plug-in inserted a fresh SyncRequest
  // over it, the size checked below would be 0 instead of 1.
  SyncRequest early;
  early.request(ecs::Entity{9, 0}, 3);
  app->insert_resource(early);
  app->add_plugins(asset::AssetPlugin{}).add_plugins(image::ImagePlugin{}).add_plugins(transform::TransformPlugin{});
  app->add_plugins(render::RenderPlugin{});
  app->add_plugins(RenderUtilsPlugin{true, false});
  app->finish();
  EXPECT_EQ(app->world().resource<SyncRequest>().requests.size(), 1u);
  // What the render world's sender takes must come out of the main world's receiver, which shows
  // that both are ends of one channel. A message is a whole list, so the 1 below counts the items
  // in it, not the messages.
  EXPECT_TRUE(render::render_app(*app).world().resource<RenderWorldSync>().sender.send({{ecs::Entity{9, 0}, 3}}));
  EXPECT_EQ(app->world().resource<MainWorldSync>().receiver.try_recv()->size(), 1u);
}

}  // namespace
}  // namespace render_toolkit::render_utils
