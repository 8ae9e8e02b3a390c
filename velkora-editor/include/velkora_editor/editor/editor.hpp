#pragma once

// The editor's state resource: the inspector's values and this frame's events, and the
// play state; the debug options.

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

/// When `debug` is on, the workspace paints each pane's view and tile ids over it.
struct EditorDebugOptions {
  bool debug = false;
};

}  // namespace velkora_editor::editor

TARVEN_TYPE_NAME(velkora_editor::editor::Editor, "velkora_editor::editor::Editor");
TARVEN_TYPE_NAME(velkora_editor::editor::EditorDebugOptions, "velkora_editor::editor::EditorDebugOptions");
