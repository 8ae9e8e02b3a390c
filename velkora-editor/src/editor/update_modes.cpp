/*
 * Maps the play state to two update modes: Editor waits 5 s and 60 s, while any other state runs
 * the first continuously and the second at 16'666'667 ns, about 60 updates a second.
 */
#include "velkora_editor/editor/update_modes.hpp"

#include <chrono>

namespace velkora_editor::editor {

namespace window = app_framework::window;

window::WindowLoopSettings loop_settings(PlayState state) {
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  // Fields: continuous, wait, user, window and device events.
  if (state == PlayState::Editor)
    return {window::UpdateMode{false, seconds(5), true, true, true}, window::UpdateMode{false, seconds(60), true, true, false}};
  return {window::UpdateMode::Continuous(), window::UpdateMode{false, nanoseconds(16'666'667), true, true, false}};
}

}  // namespace velkora_editor::editor
