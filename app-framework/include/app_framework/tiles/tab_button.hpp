#pragma once

// The tile tree's GUI pieces that do not depend on the pane type: the default tab
// button and the default colours, read from the current ImGui style.

#include <functional>
#include <string_view>

#include <imgui.h>

#include "app_framework/tiles/rect.hpp"

namespace app_framework::tiles {

/// What a pane's UI asks of the tree.
enum class UiResponse { None, DragStarted };

enum class ResizeState { Idle, Hovering, Dragging };

/// An edit the GUI made; each reaches the behaviour's edit hook.
enum class EditAction {
  TabSelected,
  TileResized,
  /// A tile is being dragged (reported every frame of the drag).
  TileDragged,
  TileDropped,
  TabClosed,
};

struct Stroke {
  float width = 0;
  ImU32 color = 0;
};

/// The tab being drawn.
struct TabState {
  bool active = false;
  bool is_being_dragged = false;
  bool closable = false;
  /// The pointer is over the tab: known once the tab's item is placed, so a tab UI
  /// fills it in before it picks colours.
  bool hovered = false;
};

/// What happened to a tab this frame.
struct TabResponse {
  Rect rect;
  bool hovered = false;
  /// A primary click (press and release over the tab).
  bool clicked = false;
  bool middle_clicked = false;
  /// A click on its close button.
  bool close_clicked = false;
  /// Held and moved past ImGui's drag threshold.
  bool dragged = false;
};

struct TabColors {
  ImU32 background = 0, text = 0;
};

/// The side of a tab's close button, and its margin from the tab's right edge beyond
/// the title spacing.
inline constexpr float kCloseButtonSize = 12.0f;

/// The default tab at the cursor: the title between `title_spacing` margins, a close
/// button after it when closable, `height` tall; `colors` picks the colours once hover is known.
TabResponse default_tab_ui(std::string_view title, TabState state, float height, float title_spacing,
                           const std::function<TabColors(const TabState&)>& colors);

/// The width of the default tab with `title`.
float default_tab_width(std::string_view title, bool closable, float title_spacing);

ImU32 default_tab_bg_color(const TabState& state);
ImU32 default_tab_text_color(const TabState& state);
ImU32 default_tab_bar_color();
Stroke default_resize_stroke(ResizeState state);
ImU32 default_dragged_overlay_color();
ImU32 default_drag_preview_color();
Stroke default_drag_preview_stroke();

ImVec2 to_imgui(Vec2 v);
Vec2 from_imgui(ImVec2 v);

}  // namespace app_framework::tiles
