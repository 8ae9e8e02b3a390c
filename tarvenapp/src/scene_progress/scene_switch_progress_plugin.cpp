/*
 * Connects the progress state to the app. Two observers turn load and spawn events into stage
 * changes, by way of queued commands that receive the whole world. A chain of `Update` systems
 * then displays the state, each of them running only while the resource exists; the last one
 * removes it when the switch is finished.
 */
#include "app_framework/app/app.hpp"
#include "app_framework/app/conditions.hpp"
#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/window/update_mode.hpp"
#include "progress_overlay.hpp"
#include "tarvenapp/event/scene_load_event.hpp"
#include "tarvenapp/event/scene_spawned_event.hpp"
#include "tarvenapp/scene_progress/scene_switch_progress.hpp"

namespace tarvenapp::scene_progress {

namespace af = app_framework;

namespace {

/// The state after `event`: a fresh one for `LoadingDescriptor`; else the first failure
/// text, or a stage whose target is not below the current one, while not ready.
void apply_load_event(af::ecs::World& world, const event::SceneLoadEvent& event) {
  const auto* stage = std::get_if<event::SceneLoadStage>(&event.value);
  // Starts over whatever the state was, so a new load also clears an earlier failure or a ready
  // stage.
  if (stage && *stage == event::SceneLoadStage::LoadingDescriptor) {
    start_scene_switch_operation(world, 0);
    return;
  }
  // Events of a load that shows no progress are dropped here.
  if (!world.contains_resource<SceneSwitchProgressState>()) return;
  auto* state = &world.resource<SceneSwitchProgressState>();
  // Failure and readiness are final for a switch: the first failure text is kept, and late events
  // change nothing.
  if (state->failure || state->stage == kReadyStage) return;
  if (const auto* failed = std::get_if<event::SceneLoadFailed>(&event.value)) {
    state->failure = failed->text;
    return;
  }
  // With failures handled above, the event has to hold a stage here. The enumerator's number is
  // used directly as an index into the stage table, so the two must keep the same order.
  const auto next = static_cast<std::uint8_t>(*stage);
  // Compares targets, so the bar's goal does not drop: at stage 3 (0.495) a late stage 1 (0.18) is
  // ignored, while stage 6 is accepted after stage 5 because both stand at 0.9.
  if (stage_target(next) >= stage_target(state->stage)) state->stage = next;
}

// The command takes its own copy of the event, as it runs after the trigger has been handled.
void update_progress_on_scene_load_event(const af::ecs::Trigger<event::SceneLoadEvent>& trigger,
                                         af::ecs::Commands& commands) {
  commands.push("tarvenapp::scene_progress::update_progress_on_scene_load_event",
                [event = trigger.event](af::ecs::World& world) -> af::ecs::CommandResult {
                  apply_load_event(world, event);
                  return {};
                });
}

// A spawned scene makes the switch ready from whatever stage it had reached, unless it has failed.
// Spawns without a progress state pass unnoticed.
void complete_progress_on_scene_spawned(const af::ecs::Trigger<event::SceneSpawnedEvent>&,
                                        af::ecs::Commands& commands) {
  commands.push("tarvenapp::scene_progress::complete_progress_on_scene_spawned",
                [](af::ecs::World& world) -> af::ecs::CommandResult {
                  if (!world.contains_resource<SceneSwitchProgressState>()) return {};
                  auto& state = world.resource<SceneSwitchProgressState>();
                  if (!state.failure) state.stage = kReadyStage;
                  return {};
                });
}

/// The window loop may wait seconds for input between frames; while a switch is shown it
/// runs frame after frame, so that the load goes on and its first frames reach the screen.
void keep_frames_coming(af::ecs::World& world) { af::window::request_redraw(world); }

}  // namespace

void SceneSwitchProgressPlugin::build(af::app::App& app) {
  af::ecs::add_observer<event::SceneLoadEvent>(app.world(), &update_progress_on_scene_load_event);
  af::ecs::add_observer<event::SceneSpawnedEvent>(app.world(), &complete_progress_on_scene_spawned);
  // The chain fixes the order within a frame: the tick comes before the content, so the bar shows
  // this frame's progress, and hiding comes before removal, so the overlay does not outlive its
  // state on screen. The redraw request also stands before the removal, so the frame that hides
  // the overlay still asks for another.
  app.add_systems(
      af::app::Update,
      af::app::chain(
          af::app::system("tarvenapp::scene_progress::tick_progress_display", &tick_progress_display)
              .run_if(af::app::resource_exists<SceneSwitchProgressState>()),
          af::app::system("tarvenapp::scene_progress::ensure_progress_overlay", &ensure_progress_overlay)
              .run_if(af::app::resource_exists<SceneSwitchProgressState>()),
          af::app::system("tarvenapp::scene_progress::update_progress_overlay_visibility",
                          &update_progress_overlay_visibility)
              .run_if(af::app::resource_exists<SceneSwitchProgressState>()),
          af::app::system("tarvenapp::scene_progress::sync_progress_overlay_content", &sync_progress_overlay_content)
              .run_if(af::app::resource_exists<SceneSwitchProgressState>()),
          af::app::system("tarvenapp::scene_progress::keep_frames_coming", &keep_frames_coming)
              .run_if(af::app::resource_exists<SceneSwitchProgressState>()),
          af::app::system("tarvenapp::scene_progress::remove_finished_progress_state",
                          &remove_finished_progress_state)
              .run_if(af::app::resource_exists<SceneSwitchProgressState>())));
}

}  // namespace tarvenapp::scene_progress
