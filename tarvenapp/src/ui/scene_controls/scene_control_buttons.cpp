/*
 * Draws the reset and reload buttons and turns a click or the matching Control shortcut into a
 * queued command. The queue is applied after both buttons are drawn, with reset queued ahead of
 * reload if both fire in one frame.
 */
#include "tarvenapp/ui/scene_controls/scene_control_buttons.hpp"

#include <imgui.h>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/input/button_input.hpp"
#include "app_framework/input/keyboard.hpp"
#include "tarvenapp/command/reload_model_file.hpp"
#include "tarvenapp/command/reset_all_scenes.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvenapp::ui::scene_controls {
namespace {

using app_framework::input::KeyCode;
using Keys = app_framework::input::ButtonInput<KeyCode>;

/// A click, or else `key` pressed this frame with the left Control key held.
bool fired(bool clicked, const Keys& keys, KeyCode key) {
  return clicked || keys.just_pressed_while(key, KeyCode::ControlLeft);
}

bool button(const char* glyph, const char* hint) {
  const bool clicked = velkora_editor::toolbar::tool_button(false, glyph);
  // Refers to the item drawn last, so no other widget may come between the button and this test.
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", hint);
  return clicked;
}

}  // namespace

void SceneControlButtons::draw(app_framework::ecs::World& world) const {
  const Keys* keys = world.get_resource<Keys>();
  // Faults before anything is drawn, because both buttons need the key state.
  if (keys == nullptr) tarven_utils::fault("scene control system params should be valid");
  app_framework::ecs::CommandQueue queue;
  app_framework::ecs::Commands commands(world, queue);
  // The button is drawn while the arguments are evaluated, so it appears whether or not the
  // shortcut was pressed.
  if (fired(button("🔄", "Reset: Ctrl+E"), *keys, KeyCode::KeyE)) commands.queue(command::ResetAllScenes{});
  if (fired(button("🔁", "Reload: Ctrl+R"), *keys, KeyCode::KeyR)) commands.queue(command::ReloadModelFile{});
  queue.apply(world);
}

}  // namespace tarvenapp::ui::scene_controls
