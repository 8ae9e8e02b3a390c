#pragma once

// The panels' text sizes. ImGui has no text styles: body text (13 px) and headings
// (20 px) are the editor's proportional font at those sizes in its atlas. Without the
// editor's fonts (a GUI without the editor's style plug-in) the current font stays.

#include "app_framework/ecs/world.hpp"

struct ImFont;

namespace tarvenapp::ui {

enum class PanelText {
  /// 13 px: rows, tree nodes.
  Body,
  /// 20 px: panel headings.
  Heading,
};

/// The editor's font for `text`; null while the editor's fonts are not installed.
ImFont* panel_font(const app_framework::ecs::World& world, PanelText text);

/// Draws with panel_font(world, text) while alive; changes nothing when that is null.
class ScopedPanelFont {
 public:
  ScopedPanelFont(const app_framework::ecs::World& world, PanelText text);
  ~ScopedPanelFont();
  ScopedPanelFont(const ScopedPanelFont&) = delete;
  ScopedPanelFont& operator=(const ScopedPanelFont&) = delete;

 private:
  bool pushed_ = false;
};

}  // namespace tarvenapp::ui
