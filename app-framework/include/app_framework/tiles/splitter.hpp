#pragma once

// The splitter between two neighbours of a linear container: a thin child region over
// the gap between them, begun after the panes so that it, not they, takes the pointer
// near the gap.

#include <functional>

#include "app_framework/tiles/container.hpp"
#include "app_framework/tiles/rect.hpp"
#include "app_framework/tiles/tab_button.hpp"

namespace app_framework::tiles {

/// Half the width of the band around a gap's middle that grabs the splitter.
inline constexpr float kSplitterGrab = 4.0f;

struct SplitterResult {
  ResizeState state = ResizeState::Idle;
  /// The pointer's move along the split this frame while dragged.
  float delta = 0;
};

/// Draws the splitter over `gap` (the space between the neighbours) with the stroke for its state.
SplitterResult splitter_ui(const char* id, Rect gap, LinearDirection direction,
                           const std::function<Stroke(ResizeState)>& stroke);

}  // namespace app_framework::tiles
