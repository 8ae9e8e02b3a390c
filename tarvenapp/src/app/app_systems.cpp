/*
 * Ties the world's schedules and events to the application delegate. At startup the requested
 * scene is taken out of its resource and turned into spawn commands; after that the delegate gets
 * its setup call, then one call per update. Scene and panic events reach it by a detour: an
 * observer queues a command, and the command, which has the whole world at hand, makes the call.
 * Both SetupScene and AppDelegateRes must be in the world before the schedules run, as
 * TarvenApp::run arranges.
 */
#include "tarvenapp/app/app_systems.hpp"

#include <climits>
#include <optional>
#include <utility>

#include "app_framework/app/system_config.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/gui/gui_context.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/render_layers.hpp"
#include "app_framework/window/window.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/app/app_delegate.hpp"
#include "tarvenapp/app/app_settings.hpp"
#include "tarvenapp/event/panic_event.hpp"
#include "tarvenapp/event/scene_spawned_event.hpp"
#include "tarvenapp/io/vsd/load_commands.hpp"
#include "tarvenapp/scene_progress/spawn_with_progress.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "velkora_editor/editor/editor.hpp"

namespace tarvenapp::app {

namespace af = app_framework;

namespace {

constexpr const char* kTarget = "tarvenapp::app";

/// Calls `slot(delegate, world)` with the delegate taken out of the world.
template <class Slot>
void with_delegate(af::ecs::World& world, Slot&& slot) {
  // For the length of the call the resource is missing from `rest`, so a slot must not look up
  // AppDelegateRes or start another with_delegate. In exchange it may change the rest of the world
  // freely while holding the delegate.
  world.resource_scope<AppDelegateRes>(
      [&](af::ecs::World& rest, af::ecs::Mut<AppDelegateRes> res) { slot(*res->delegate, rest); });
}

/// Draws the GUI over the primary window, after every other camera; without a window
/// (headless) it keeps the default target.
void spawn_gui_camera(af::ecs::World& world) {
  af::render::Camera camera;
  const auto primaries = af::ecs::query<af::ecs::Entity, af::ecs::With<af::window::PrimaryWindow>>(world).entities();
  if (!primaries.empty()) camera.target = af::render::WindowTarget{primaries.front()};
  // Cameras draw in ascending order, so the largest int puts the GUI on top.
  camera.order = INT_MAX;
  // Clearing here would wipe out what the earlier cameras have drawn to the same window.
  camera.clear_color = af::render::NoClear{};
  const af::ecs::Entity entity = world.spawn(std::move(camera));
  // With no layers the camera picks up no scene objects and contributes the GUI alone.
  world.insert(entity, af::render::RenderLayers::none());
  world.insert(entity, af::gui::GuiContext{});
  // TarvenApp::run turns off automatic creation of the primary context when this camera is
  // requested, so the marker has to be set here.
  world.insert(entity, af::gui::PrimaryGuiContext{});
}

/// The editor's scene name follows the spawned model; the low-level scene carries no
/// name of its own, so the title shows none.
void clear_editor_scene_name(af::ecs::World& world) {
  // A missing editor is a normal case and ends the call quietly, while an editor without its GUI
  // counts as a broken setup and faults.
  auto editor = world.get_resource_mut<velkora_editor::editor::Editor>();
  if (!editor) return;
  if (!(*editor)->gui) tarven_utils::fault("EditorGui is not initialized");
  (*editor)->gui->document_label.reset();
}

void dispatch_scene_spawned(af::ecs::World& world, event::SceneSpawnedEvent spawned) {
  with_delegate(world, [&](AppDelegate& delegate, af::ecs::World& rest) {
    // The simulation is taken out as well, so the delegate can receive it and the world side by
    // side. Code reached through `inner` finds neither TarvenSim nor AppDelegateRes.
    rest.resource_scope<tarvensim::TarvenSim>([&](af::ecs::World& inner, af::ecs::Mut<tarvensim::TarvenSim> sim) {
      // Cleared before the delegate is called, so a label the delegate sets in on_scene_spawned
      // survives.
      clear_editor_scene_name(inner);
      delegate.on_scene_spawned(SceneSpawnedContext{std::move(spawned), *sim, inner});
    });
  });
}

}  // namespace

void setup(af::ecs::World& world) {
  // Removing the resource gives ownership of the scene, whose model is moved out below. It also
  // means that a second run would fault.
  std::optional<SetupScene> setup_scene = world.remove_resource<SetupScene>();
  if (!setup_scene) tarven_utils::fault("setup scene not found");
  if (setup_scene->gui_camera) spawn_gui_camera(world);
  af::ecs::CommandQueue queue;
  af::ecs::Commands commands(world, queue);
  // The scene is a variant, so at most one of the two branches queues something. With neither
  // alternative the queue stays empty and the app starts without a scene.
  if (auto* file = std::get_if<File>(&setup_scene->scene))
    commands.queue(io::vsd::SpawnSceneFromFile{file->path, io::vsd::SceneLoadingSettings{}});
  if (auto* model = std::get_if<Model>(&setup_scene->scene))
    commands.queue(scene_progress::SpawnSceneFromModelWithProgress{
        {std::nullopt, std::nullopt, std::make_shared<tarvensim_core::model::Model>(std::move(model->model))}});
  // Applied here, so the spawn commands have run by the time setup returns and post_setup follows
  // in the next schedule.
  queue.apply(world);
}

void post_setup(af::ecs::World& world) {
  with_delegate(world, [](AppDelegate& delegate, af::ecs::World& rest) { delegate.setup(rest); });
}

void on_update(af::ecs::World& world) {
  with_delegate(world, [](AppDelegate& delegate, af::ecs::World& rest) { delegate.on_update(rest); });
}

void disable_gpu_clustering(af::app::ResMut<af::pbr::GlobalClusterSettings> settings) {
  settings->gpu_clustering = false;
  TARVEN_LOG_INFO(kTarget, "GPU clustering disabled; using CPU clustering.");
}

void add_app_systems(af::app::App& app) {
  // The command keeps its own copy of the event, because the trigger is only borrowed for the
  // observer call and the command runs later.
  af::ecs::add_observer<event::SceneSpawnedEvent>(
      app.world(), [](const af::ecs::Trigger<event::SceneSpawnedEvent>& trigger, af::ecs::Commands& commands) {
        commands.push("tarvenapp::app::DispatchSceneSpawnEvent",
                      [spawned = trigger.event](af::ecs::World& world) -> af::ecs::CommandResult {
                        dispatch_scene_spawned(world, spawned);
                        return {};
                      });
      });
  af::ecs::add_observer<event::PanicEvent>(
      app.world(), [](const af::ecs::Trigger<event::PanicEvent>& trigger, af::ecs::Commands& commands) {
        // Only the cause is copied. The delegate is called from the command since with_delegate
        // needs the world itself, which the observer isn't given.
        commands.push("tarvenapp::app::obs_panic", [cause = trigger.event.cause](af::ecs::World& world) -> af::ecs::CommandResult {
          with_delegate(world, [&](AppDelegate& delegate, af::ecs::World& rest) { delegate.on_panic(rest, cause); });
          return {};
        });
      });
  app.add_systems(af::app::Startup, af::app::system("tarvenapp::app::disable_gpu_clustering", &disable_gpu_clustering));
  app.add_systems(af::app::Startup, af::app::system("tarvenapp::app::setup", &setup));
  app.add_systems(af::app::PostStartup, af::app::system("tarvenapp::app::post_setup", &post_setup));
  app.add_systems(af::app::Update, af::app::system("tarvenapp::app::on_update", &on_update));
}

}  // namespace tarvenapp::app
