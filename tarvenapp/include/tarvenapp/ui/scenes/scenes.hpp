#pragma once

// The "Scenes" panel: the scene's lighting, the near and far view distances, the
// transparency line, the geometry groups the cameras show, the screen-space effects and
// the keyframe row. Every value is read from the renderer's and the toolkit's resources
// and components each frame and every edit is written straight back.

#include "velkora_editor/view/view.hpp"

namespace tarvenapp::ui::scenes {

struct Scenes final : velkora_editor::view::View {
  static constexpr const char* identity = "tarven::scenes";
  static constexpr const char* default_title = "Scenes";

  void on_register(app_framework::app::App& app) const override;
  /// The sections top to bottom; one whose resource or entity is missing is skipped,
  /// except the keyframe row, whose `KeyframeConfig` is required: without it drawing
  /// faults with "keyframe config system params should be valid".
  void draw(velkora_editor::view::ViewDrawContext& ctx) const override;
};

}  // namespace tarvenapp::ui::scenes
