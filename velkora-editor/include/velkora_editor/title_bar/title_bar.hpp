#pragma once

// The editor's title bar across the top of the window: the window title and the
// document's path centred in the title area, which moves the window when dragged and
// maximises or restores it when double-clicked, and, while the window is undecorated
// and windowed, the close, maximise or restore and minimise buttons.

#include <filesystem>
#include <optional>

#include "app_framework/ecs/world.hpp"
#include "app_framework/tiles/rect.hpp"
#include "velkora_editor/style/editor_style.hpp"
#include "velkora_editor/window_chrome/window_chrome.hpp"

namespace velkora_editor::title_bar {

enum class WindowButton { Close, Restore, Maximize, Minimize };

class TitleBar {
 public:
  /// Draws the bar at the top of `area` and takes its height off `area`; nothing without
  /// a window snapshot. Faults naming EditorStyle when the world has none.
  void draw(app_framework::tiles::Rect& area, app_framework::ecs::World& world,
            const std::optional<std::filesystem::path>& document_label) const;
  /// The three buttons, right to left from the right end of `content`.
  void draw_window_buttons(app_framework::tiles::Rect content, app_framework::ecs::World& world,
                           const window_chrome::WindowChromeSnapshot& snapshot, const style::EditorStyle& style) const;
};

/// One window button over `rect`, its tooltip attached; whether it was clicked.
bool window_button(app_framework::tiles::Rect rect, WindowButton kind, bool focused, const style::EditorStyle& style);

}  // namespace velkora_editor::title_bar
