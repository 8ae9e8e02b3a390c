#pragma once

// Reading and setting the state the simulation frame acts on: an editor in a play
// state, a world's step count, and log lines counted.

#include <cstdint>
#include <string>

#include "tarvensim/plugins/frame/frame_data.hpp"
#include "tarvensim/scene_instance.hpp"
#include "velkora_editor/editor/editor.hpp"

namespace tarvenapp_test {

inline velkora_editor::editor::Editor editor(velkora_editor::editor::PlayState state, bool paused) {
  velkora_editor::editor::Editor e;
  e.play_state = state;
  e.paused = paused;
  return e;
}

/// The steps the world has taken since it was made or reset.
inline std::uint32_t steps_of(const tarvensim::SceneInstance& instance) {
  const auto* frame = instance.state.try_get<tarvensim::plugins::frame::FrameData>();
  return frame == nullptr ? 0 : frame->frame;
}

inline int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace tarvenapp_test
