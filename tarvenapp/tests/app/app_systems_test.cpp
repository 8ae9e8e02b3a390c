// The start-up system `setup` and the delegate's scene-spawn call, on a bare app.

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/render_layers.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/app/app_delegate.hpp"
#include "tarvenapp/app/app_settings.hpp"
#include "tarvenapp/app/app_systems.hpp"
#include "tarvenapp/app/tarven_app.hpp"
#include "velkora_editor/editor/editor.hpp"

namespace tarvenapp::app {
namespace {

namespace af = app_framework;

// Runs `setup` directly on a hand-built world for the resource and camera cases, and whole app
// updates for the spawn dispatch. There the delegate lives in the world as a resource, so it
// copies what it is handed into a vector that the fixture shares and reads after the update. The
// event is triggered from an Update system, which makes the handling added by `add_app_systems`
// run inside `app.update()`. Faults are recognised by their message, which ties a failure to the
// precondition under test.
std::size_t camera_count(af::ecs::World& world) {
  return af::ecs::query<af::ecs::Entity, af::ecs::With<af::render::Camera>>(world).count();
}

// The false second field is what keeps the camera away: the default `SetupScene{}` of the next
// test yields one. `setup` removes the resource from the world even when it spawns nothing.
TEST(SetupSystem, WithoutTheGuiCameraOnlyTakesTheResource) {
  af::ecs::World world;
  world.insert_resource(SetupScene{Empty{}, false});
  setup(world);
  EXPECT_FALSE(world.contains_resource<SetupScene>());
  EXPECT_EQ(camera_count(world), 0U);
}

TEST(SetupSystem, SpawnsTheGuiCameraDrawnLastOverEverything) {
  af::ecs::World world;
  world.insert_resource(SetupScene{});
  setup(world);
  const auto cameras = af::ecs::query<std::tuple<af::ecs::Entity, af::render::Camera>>(world).items();
  // An ASSERT, because `front()` on an empty result is undefined and the checks below need the
  // entity.
  ASSERT_EQ(cameras.size(), 1U);
  const auto& [entity, camera] = cameras.front();
  // No int is larger than INT_MAX, so no other camera order can come after this one. NoClear goes
  // with it: a camera drawn last that cleared its target would wipe what the earlier ones drew.
  EXPECT_EQ(camera.order, INT_MAX);
  EXPECT_TRUE(std::holds_alternative<af::render::NoClear>(camera.clear_color));
  EXPECT_FALSE(world.has<af::render::Camera3d>(entity));
  ASSERT_NE(world.get<af::render::RenderLayers>(entity), nullptr);
  EXPECT_EQ(*world.get<af::render::RenderLayers>(entity), af::render::RenderLayers::none());
  EXPECT_TRUE(world.has<af::gui::PrimaryGuiContext>(entity));
  EXPECT_TRUE(world.has<af::gui::GuiContext>(entity));
}

TEST(TarvenAppEntry, WithoutADelegateFaultsBeforeAnythingStarts) {
  try {
    TarvenApp(AppSettings{}, nullptr).run();
    // FAIL records the failure and returns without throwing, so the catch below sees only a Fault
    // raised by the call.
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "TarvenApp::run needs a delegate");
  }
}

// A missing resource is a fault, not an empty set-up. As `setup` takes the resource out, a second
// call on the same world would end here too.
TEST(SetupSystem, WithoutTheSetupSceneFaults) {
  af::ecs::World world;
  try {
    setup(world);
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "setup scene not found");
  }
}

/// Keeps what `on_scene_spawned` saw.
class SpawnWatcher final : public AppDelegate {
public:
  struct Seen {
    std::vector<std::size_t> instances;
    std::size_t scene_count = 0;
    std::uint64_t sim_generation = 0;
    // Both start as true, the opposite of what the test expects, so a record that was never filled
    // in cannot pass.
    bool world_had_sim = true, world_had_delegate = true;
  };
  explicit SpawnWatcher(std::shared_ptr<std::vector<Seen>> seen) : seen_(std::move(seen)) {}

  void configure_engine_app(af::app::App&) override {}
  void setup(af::ecs::World&) override {}
  void on_scene_spawned(SceneSpawnedContext context) override {
    // Values go in by the field order of Seen. The world is asked while the callback runs: the
    // simulator arrives through the context, and a delegate that looked for it in the world would
    // not find it.
    seen_->push_back({context.event.instances, context.event.scenes.size(), context.sim.model_generation,
                      context.world.contains_resource<tarvensim::TarvenSim>(),
                      context.world.contains_resource<AppDelegateRes>()});
  }
  void on_update(af::ecs::World&) override {}
  void on_panic(af::ecs::World&, const std::string&) override {}

private:
  std::shared_ptr<std::vector<Seen>> seen_;
};

struct SpawnApp {
  // SetupScene has to be in place before the first update, since `setup` faults without it; its
  // false flag keeps the GUI camera out of these tests.
  SpawnApp() {
    add_app_systems(app);
    app.init_resource<af::pbr::GlobalClusterSettings>();
    app.insert_resource(SetupScene{Empty{}, false});
    tarvensim::TarvenSim sim;
    // Any value other than 0 would do: 0 is the default in Seen and would hide a generation that
    // was not passed on.
    sim.model_generation = 7;
    app.insert_resource(std::move(sim));
    app.insert_resource(AppDelegateRes{std::make_unique<SpawnWatcher>(seen)});
  }
  // The event is captured by value and triggered by an Update system, so each further
  // `app.update()` would send it again. The tests update once and expect one record.
  void spawned(event::SceneSpawnedEvent spawned) {
    app.add_systems(af::app::Update, af::app::system("spawn", [spawned](af::ecs::World& world) {
                      af::ecs::trigger(world, spawned);
                    }));
  }
  af::app::App app;
  // Initialised before the constructor body runs, so the watcher built there shares a vector that
  // already exists.
  std::shared_ptr<std::vector<SpawnWatcher::Seen>> seen = std::make_shared<std::vector<SpawnWatcher::Seen>>();
};

// SpawnApp inserts no Editor, so this also shows that the dispatch works without one.
TEST(SceneSpawnDispatch, HandsTheEventAndTheSimulatorTakenOutOfTheWorld) {
  SpawnApp spawn;
  const af::ecs::Entity scene = spawn.app.world().spawn_empty();
  spawn.spawned({{0, 1}, {scene, scene}});
  spawn.app.update();
  ASSERT_EQ(spawn.seen->size(), 1U);
  const SpawnWatcher::Seen& seen = spawn.seen->front();
  EXPECT_EQ(seen.instances, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(seen.scene_count, 2U);
  EXPECT_EQ(seen.sim_generation, 7U);
  EXPECT_FALSE(seen.world_had_sim);
  EXPECT_FALSE(seen.world_had_delegate);
  // Start-up left light clustering to the CPU; both resources are back afterwards.
  EXPECT_FALSE(spawn.app.world().resource<af::pbr::GlobalClusterSettings>().gpu_clustering);
  EXPECT_TRUE(spawn.app.world().contains_resource<tarvensim::TarvenSim>());
  EXPECT_TRUE(spawn.app.world().contains_resource<AppDelegateRes>());
}

TEST(SceneSpawnDispatch, ClearsTheEditorsSceneNameAndNeedsItsGui) {
  SpawnApp named;
  velkora_editor::editor::Editor editor;
  editor.gui.emplace(velkora_editor::workspace::ViewerLayout(velkora_editor::workspace::Tabs{}));
  editor.gui->document_label = "old.xml";
  named.app.insert_resource(std::move(editor));
  named.spawned({});
  named.app.update();
  EXPECT_EQ(named.seen->size(), 1U);
  // The label is an optional and ends up without a value, not as an empty string.
  EXPECT_FALSE(named.app.world().resource<velkora_editor::editor::Editor>().gui->document_label.has_value());

  SpawnApp without_gui;
  without_gui.app.insert_resource(velkora_editor::editor::Editor{});
  without_gui.spawned({});
  try {
    without_gui.app.update();
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "EditorGui is not initialized");
  }
  // The fault leaves through `app.update()` before the delegate has been called, so the editor is
  // dealt with ahead of the delegate.
  EXPECT_TRUE(without_gui.seen->empty());
}

}  // namespace
}  // namespace tarvenapp::app
