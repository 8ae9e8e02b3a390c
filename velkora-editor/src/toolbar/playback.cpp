/*
 * Switches the editor between editing, playing and paused, and draws the buttons and keys for it.
 * EditorAppCtrlParams writes the state at once but queues the events, so whoever owns the queue
 * must apply it afterwards; EditorApp does both in one call.
 */
#include "velkora_editor/toolbar/playback.hpp"

#include <imgui.h>

#include "app_framework/ecs/named_resource.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/input/keyboard.hpp"
#include "tarven_log/log.hpp"
#include "velkora_editor/editor/events.hpp"
#include "velkora_editor/editor/update_modes.hpp"

namespace velkora_editor::toolbar {

namespace ecs = app_framework::ecs;
using editor::PlayState;

namespace {

template <class E>
void queue_trigger(ecs::Commands& commands, E event) {
  // The event is captured by value, because the command runs later, when the queue is applied.
  commands.push(std::string(tarven_utils::type_name<E>()), [event](ecs::World& world) -> ecs::CommandResult {
    ecs::trigger(world, event);
    return {};
  });
}

EditorAppCtrlParams valid_params(ecs::World& world, ecs::CommandQueue& queue) {
  std::optional<EditorAppCtrlParams> params = EditorAppCtrlParams::for_world(world, queue);
  if (!params) tarven_utils::fault("editor control params should be valid");
  return *params;
}

}  // namespace

// Both resources are needed; if either is missing the result is empty, which valid_params turns
// into a fault.
std::optional<EditorAppCtrlParams> EditorAppCtrlParams::for_world(ecs::World& world, ecs::CommandQueue& queue) {
  auto editor = world.get_resource_mut<editor::Editor>();
  auto update_mode = world.get_resource_mut<app_framework::window::WindowLoopSettings>();
  if (!editor || !update_mode) return std::nullopt;
  return EditorAppCtrlParams(*editor, *update_mode, ecs::Commands(world, queue));
}

// State and loop settings change together, so observers of the queued event see both already
// updated.
void EditorAppCtrlParams::set_play_state(PlayState state) {
  editor_->play_state = state;
  *update_mode_ = editor::loop_settings(state);
  queue_trigger(commands_, event::PlayStateChanged{state});
}

void EditorAppCtrlParams::invert_play_state() {
  const PlayState state = editor_.read().play_state == PlayState::Playing ? PlayState::Editor : PlayState::Playing;
  set_play_state(state);
  TARVEN_LOG_INFO("velkora_editor::log", "Editor play state changed to {}", editor::debug_text(state));
}

void EditorAppCtrlParams::invert_pause_state() {
  const bool paused = !editor_.read().paused;
  editor_->paused = paused;
  queue_trigger(commands_, event::PauseStateChanged{paused});
  TARVEN_LOG_INFO("velkora_editor::log", "Editor pause state changed to {}", paused);
}

bool EditorAppCtrlParams::stop_play() {
  // When nothing is playing, no event is queued and false is returned.
  if (editor_.read().play_state == PlayState::Editor) return false;
  set_play_state(PlayState::Editor);
  TARVEN_LOG_INFO("velkora_editor::log", "Editor stopped playing.");
  return true;
}

void EditorApp::invert_play_state() {
  ecs::CommandQueue queue;
  valid_params(world_, queue).invert_play_state();
  queue.apply(world_);
}

// Steps one frame while playing. A running game is paused first, with its event, so that it does
// not run on after the step; if already paused, only the step event fires. These events trigger
// immediately, without a queue.
bool EditorApp::next_frame() {
  editor::Editor& editor = ecs::named_resource<editor::Editor>(world_);
  if (editor.play_state == PlayState::Editor) return false;
  if (!editor.paused) {
    editor.paused = true;
    ecs::trigger(world_, event::PauseStateChanged{true});
  }
  ecs::trigger(world_, event::StepNextFrame{});
  return true;
}

void PlaybackToolbarItem::draw(ecs::World& world) const {
  using app_framework::input::KeyCode;
  if (tool_button(ecs::named_resource<editor::Editor>(world).play_state == PlayState::Playing, "▶"))
    EditorApp(world).invert_play_state();

  // Kept in a variable so that IsItemHovered below still refers to this button, and so that a
  // click and the key in the same frame toggle once.
  const bool pause_clicked = tool_button(ecs::named_resource<editor::Editor>(world).paused, "⏸");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Space");
  if (pause_clicked || just_pressed(world, KeyCode::Space)) {
    ecs::CommandQueue queue;
    // The temporary params end with this statement, before the queued observers run on the world.
    valid_params(world, queue).invert_pause_state();
    queue.apply(world);
  }

  const bool step_clicked = tool_button(false, "⏭");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("F10");
  if (step_clicked || just_pressed(world, KeyCode::F10)) EditorApp(world).next_frame();
}

}  // namespace velkora_editor::toolbar
