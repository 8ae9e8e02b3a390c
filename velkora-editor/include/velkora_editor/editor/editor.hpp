#pragma once

// The editor's state resource: the inspector's values and this frame's events, and the
// play state.

#include <string_view>

#include "tarven_utils/type_name.hpp"
#include "velkora_editor/inspector/inspector.hpp"

namespace velkora_editor::editor {

/// `Editor`: the simulation is stopped and the user edits; `Playing`: it runs.
enum class PlayState { Playing, Editor };

constexpr std::string_view debug_text(PlayState state) { return state == PlayState::Playing ? "Playing" : "Editor"; }

struct Editor {
  inspector::InspectorState inspector_state;
  inspector::InspectorEvents inspector_events;
  PlayState play_state = PlayState::Editor;
  bool paused = false;
};

}  // namespace velkora_editor::editor

TARVEN_TYPE_NAME(velkora_editor::editor::Editor, "velkora_editor::editor::Editor");
