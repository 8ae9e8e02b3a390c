#pragma once

// What the playback control announces, triggered on the world for its observers.

#include "velkora_editor/editor/editor.hpp"

namespace velkora_editor::event {

struct PlayStateChanged {
  editor::PlayState state;
};

struct PauseStateChanged {
  bool paused;
};

struct StepNextFrame {};

}  // namespace velkora_editor::event

TARVEN_TYPE_NAME(velkora_editor::event::PlayStateChanged, "velkora_editor::event::PlayStateChanged");
TARVEN_TYPE_NAME(velkora_editor::event::PauseStateChanged, "velkora_editor::event::PauseStateChanged");
TARVEN_TYPE_NAME(velkora_editor::event::StepNextFrame, "velkora_editor::event::StepNextFrame");
