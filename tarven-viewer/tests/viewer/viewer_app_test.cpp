// The viewer's delegate in a headless app: the overlay and the help button join, the
// model waits a frame before its spawn is queued, the handed-over state goes into the
// first spawned scene only, a panic leaves the editor stopped; the settings it runs with.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/window/update_mode.hpp"
#include "render_toolkit/ui/profiler/profiler_config.hpp"
#include "support/slide_model.hpp"
#include "tarvenapp_testing/spawn_app.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarven_viewer/viewer/launch.hpp"
#include "tarven_viewer/viewer/loading_overlay.hpp"
#include "tarven_viewer/viewer/viewer_app.hpp"
#include "tarvenapp/ui/viewer_layout.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/panels/file_explorer.hpp"
#include "velkora_editor/toolbar/toolbar.hpp"

namespace tarven_viewer::viewer {
namespace {

namespace af = app_framework;
using namespace tarven_viewer_test;

/// Sync data holding world 0 of a fresh cart simulator with the cart at `x`.
sync_data::ManagedViewerSyncData cart_sync_data(float x) {
  // This simulator serves to shape the state and ends with the function; the returned data carries
  // the list of states, with index 0 meant for world 0.
  const tarvensim::TarvenSim source = slide_sim(1);
  std::vector<tarvensim_core::data::InstanceState> states;
  states.push_back(cart_at(source, x));
  return {std::move(states)};
}

/// A headless app where spawns happen, with the viewer configured and set up.
struct ViewerHarness {
  // The order matters: the file explorer resource must be in the world before `setup`, which sets
  // its root and extensions, and `configure_engine_app` comes before `setup` as the delegate
  // interface lays down.
  explicit ViewerHarness(std::optional<sync_data::ManagedViewerSyncData> data)
      : viewer(std::move(data), slide_model()) {
    spawn.app.init_resource<velkora_editor::panels::FileExplorer>();
    viewer.configure_engine_app(spawn.app);
    viewer.setup(spawn.world());
  }
  const ViewerLoadingOverlay& overlay() { return spawn.world().resource<ViewerLoadingOverlay>(); }
  void spawned() {
    // The viewer is not registered as the app's delegate here, so a test has to report a spawn
    // itself. Unlike in the running application, the simulator is still a resource of the world
    // while the context refers to it.
    viewer.on_scene_spawned({spawn.last_spawn(), spawn.world().resource<tarvensim::TarvenSim>(), spawn.world()});
  }

  // Declared before the viewer, so it is built first and destroyed last.
  tarvenapp_testing::SpawnApp spawn;
  ViewerApp viewer;
};

TEST(ViewerApp, ConfiguresTheOverlayAndTheHelpButtonInItsGroup) {
  ViewerHarness harness(std::nullopt);
  const auto& registry = harness.spawn.world().resource<velkora_editor::toolbar::EditorToolbarRegistry>();
  // The count is asserted before the indexing below, which would be undefined on an empty list;
  // the same goes for the items.
  ASSERT_EQ(registry.groups.size(), 1U);
  EXPECT_EQ(registry.groups[0].group, "help");
  ASSERT_EQ(registry.groups[0].items.size(), 1U);
  EXPECT_EQ(registry.groups[0].items[0]->id(), "viewer_help");
}

TEST(ViewerApp, SetupRootsTheFilesAtAssetsAndInsertsTheProfilerGroups) {
  ViewerHarness harness(std::nullopt);
  const auto& files = harness.spawn.world().resource<velkora_editor::panels::FileExplorer>();
  // The expected root is built from the working directory, so the test does not depend on where it
  // is started as long as that folder has no `assets`.
  EXPECT_EQ(files.root, (std::filesystem::current_path() / "assets").lexically_normal());
  EXPECT_EQ(files.extensions, (velkora_editor::panels::Extensions{"xml", "urdf", "json"}));
  // The tests' folder has no assets: an empty tree that does not ask to be rebuilt.
  ASSERT_TRUE(files.tree.children.has_value());
  EXPECT_TRUE(files.tree.children->empty());
  EXPECT_FALSE(files.needs_refresh);

  struct Group {
    std::string name;
    // A set compares without regard to the order in which metrics were added. The transparent
    // comparator is part of the type and has to match the config's set for `==` to compile.
    std::set<std::string, std::less<>> metrics;
    bool e_notation;
  };
  const std::vector<Group> expected{{"Perf", {"sim_step"}, false},
                                    {"Coverage", {"residual_e", "residual_n"}, true},
                                    {"Iterations", {"iter"}, false},
                                    {"Profiler3", {"broad_phase", "collision_detector"}, false}};
  const auto& groups = harness.spawn.world().resource<render_toolkit::ui::profiler::ProfilerConfig>().groups;
  // Equal sizes are required before the loop, since it uses one index for both lists.
  ASSERT_EQ(groups.size(), expected.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    EXPECT_EQ(groups[i].name, expected[i].name);
    EXPECT_EQ(groups[i].metrics, expected[i].metrics) << expected[i].name;
    EXPECT_EQ(groups[i].decimals, 2U) << expected[i].name;
    EXPECT_EQ(groups[i].e_notation, expected[i].e_notation) << expected[i].name;
    EXPECT_FALSE(groups[i].collapsed) << expected[i].name;
  }
}

TEST(ViewerApp, TheModelWaitsOneFrameUnderTheOverlayThenSpawnsAndTheStateIsAppliedOnce) {
  ViewerHarness harness(cart_sync_data(0.3F));
  // Setup has already moved the model from the viewer into the overlay's `pending_model` and
  // raised `skip_frame`, which is why the viewer's own `model` is empty before any update has run.
  EXPECT_TRUE(harness.overlay().overlay_shown);
  EXPECT_TRUE(harness.overlay().skip_frame);
  EXPECT_TRUE(harness.overlay().pending_model.has_value());
  EXPECT_FALSE(harness.viewer.model.has_value());

  // A reactive window would hold the next frame back: each step asks for it.
  auto& redraws = harness.spawn.world().resource<af::ecs::Messages<af::window::RequestRedraw>>();
  // Reading moves this cursor past the messages returned, so a later read counts what was sent
  // since and not the earlier requests again.
  std::size_t cursor = 0;
  harness.spawn.app.update();
  EXPECT_TRUE(harness.spawn.spawned->empty()) << "the first frame only shows the overlay";
  // The first update uses up the flag and leaves the model pending; the second finds the flag
  // down, takes the model and queues the spawn.
  EXPECT_FALSE(harness.overlay().skip_frame);
  EXPECT_EQ(redraws.read(cursor).size(), 1U);
  harness.spawn.app.update();
  ASSERT_EQ(harness.spawn.spawned->size(), 1U);
  EXPECT_FALSE(harness.overlay().pending_model.has_value());
  EXPECT_TRUE(harness.overlay().overlay_shown) << "until the delegate hears of the spawn";

  auto& sim = harness.spawn.world().resource<tarvensim::TarvenSim>();
  ASSERT_EQ(sim.instances.instances.size(), 1U);
  {
    // The scope ends this capture before the later one starts, so the messages of the first sync
    // cannot turn up in the text that must lack them.
    const tarven_log_testing::LogCapture log;
    harness.spawned();
    EXPECT_NE(log.text().find("|info|Syncing managed data to scene using WorldData flow"), std::string::npos);
    EXPECT_NE(log.text().find("|debug|Applying 1 WorldData instances"), std::string::npos);
    EXPECT_NE(log.text().find("|info|Successfully synced managed data using UI flow"), std::string::npos);
  }
  EXPECT_FALSE(harness.overlay().overlay_shown);
  // The cursor was last moved after the first update, so this single request is the total for the
  // second update and the spawn callback together.
  EXPECT_EQ(redraws.read(cursor).size(), 1U) << "for the frame without the overlay";
  EXPECT_NEAR(cart_origin_x(sim, 0), 0.3F, 1e-6F);

  // A later spawn finds no sync data: the world keeps what the user did since.
  const float moved[] = {-0.5F};
  // The cart goes to -0.5, away from the handed-over 0.3, so applying the state a second time
  // would show as 0.3 in the check below.
  ASSERT_TRUE(sim.instances.instances[0].state.set_dof_pos(*sim.model, moved).has_value());
  const tarven_log_testing::LogCapture log;
  harness.spawned();
  EXPECT_EQ(cart_dof(sim, 0), -0.5F);
  EXPECT_EQ(log.text().find("Syncing managed data"), std::string::npos);
}

// The error text of `apply_world_data` ends up behind the viewer's own prefix, and the callback
// returns normally.
TEST(ViewerApp, ASyncWithoutAModelInTheSimulatorIsLoggedAndKeepsRunning) {
  ViewerHarness harness(cart_sync_data(0.3F));
  tarvensim::TarvenSim empty;
  const tarven_log_testing::LogCapture log;
  // The context names the empty simulator although the world holds another one: the sync must work
  // on the simulator it is handed, not look one up in the world. A default event is enough for
  // this path.
  harness.viewer.on_scene_spawned({tarvenapp::event::SceneSpawnedEvent{}, empty, harness.spawn.world()});
  EXPECT_NE(log.text().find("|error|Failed to sync managed data: No physics model loaded in TarvenSim"),
            std::string::npos)
      << log.text();
  EXPECT_EQ(log.text().find("Successfully synced"), std::string::npos);
  // The overlay comes down after a failed sync as well; otherwise it would go on covering the
  // window.
  EXPECT_FALSE(harness.overlay().overlay_shown);
}

TEST(ViewerApp, APanicStopsPlayback) {
  // Neither sync data nor a model is needed, as the panic hook is called directly and no scene is
  // involved.
  ViewerApp viewer(std::nullopt, std::nullopt);
  af::app::App app;
  velkora_editor::editor::Editor editor;
  editor.play_state = velkora_editor::editor::PlayState::Playing;
  app.insert_resource(std::move(editor));
  // A bare app has none of the window plug-in's resources, so the loop settings are put in by hand
  // next to the editor.
  app.insert_resource(af::window::WindowLoopSettings{});
  viewer.on_panic(app.world(), "world 0 is unstable after step 3: DOF 0 is not finite");
  EXPECT_EQ(app.world().resource<velkora_editor::editor::Editor>().play_state,
            velkora_editor::editor::PlayState::Editor);
}

TEST(ViewerSettings, TurnOnDraggingThePanicAnalyserAndTheHudAndOffSelection) {
  // Both values are tried to show that `play` is passed through and not fixed by the viewer.
  for (const bool play : {false, true}) {
    const tarvenapp::app::AppSettings settings = viewer_settings(tarvenapp::ui::interactive_viewer_layout(), play);
    const tarvenapp::app::AppSettings defaults;
    EXPECT_EQ(settings.play, play);
    EXPECT_TRUE(settings.hud && settings.phys_drag && settings.panic_analyzer);
    EXPECT_FALSE(settings.selection);
    // Everything else as the shell's defaults have it.
    EXPECT_EQ(settings.title, defaults.title);
    // Comparing with a default-constructed `AppSettings` instead of literals keeps the test valid
    // when a shell default changes. The field's name travels along so that a failure says which
    // flag differs.
    for (const auto& [field, value, shell] :
         std::vector<std::tuple<const char*, bool, bool>>{
             {"editor_toolbar", settings.editor_toolbar, defaults.editor_toolbar},
             {"force_play", settings.force_play, defaults.force_play},
             {"run_on_any_thread", settings.run_on_any_thread, defaults.run_on_any_thread},
             {"disable_native_drop", settings.disable_native_drop, defaults.disable_native_drop},
             {"editor_debug", settings.editor_debug, defaults.editor_debug},
             {"perfvis", settings.perfvis, defaults.perfvis},
             {"headless", settings.headless, defaults.headless},
             {"vsync", settings.vsync, defaults.vsync},
             {"buffer_export", settings.buffer_export, defaults.buffer_export},
             {"batch_render", settings.batch_render, defaults.batch_render}})
      EXPECT_EQ(value, shell) << field;
    // The layout goes with the flag it declares.
    ASSERT_TRUE(settings.layout.has_value());
    // The second half of the pair holds the layout's options; they must come from the same layout
    // that was passed in.
    EXPECT_EQ(settings.layout->second, tarvenapp::ui::interactive_viewer_layout().options);
  }
}

}  // namespace
}  // namespace tarven_viewer::viewer
