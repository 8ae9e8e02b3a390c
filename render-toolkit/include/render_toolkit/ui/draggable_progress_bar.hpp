#pragma once

// A value bar: filled in proportion to its value, changed by dragging across it, and
// edited as text after a double click (Enter keeps the text's value, any other exit
// drops it). Built each frame and drawn once:
//
//   DraggableProgressBar(position, lower, upper).text(caption).width(150).show();
//
// Either end of the range may be infinite; the bar then shows (value + 1) / 2 and a
// drag moves the value by 2 per bar width near zero, by 0.01 per point beyond ±1.

#include <imgui.h>

#include <optional>
#include <string>

namespace render_toolkit::ui {

/// Height of the bar's caption and of its text field.
inline constexpr float progress_bar_font_size = 14.0f;
/// Width of a bar without one of its own, when the row has more room.
inline constexpr float progress_bar_default_width = 100.0f;
/// Drag factor while the fine-adjust modifier (Alt, as for ImGui's own drags) is held.
inline constexpr float progress_bar_fine_factor = 0.1f;

class DraggableProgressBar {
public:
  DraggableProgressBar(float& value, float min, float max) : value_(value), min_(min), max_(max) {}

  /// Caption painted centred on the bar.
  DraggableProgressBar& text(std::string caption) {
    text_ = std::move(caption);
    return *this;
  }
  DraggableProgressBar& width(float points) {
    width_ = points;
    return *this;
  }
  /// Colour of the filled part; otherwise the selection colour (grey when not interactive).
  DraggableProgressBar& fill(ImU32 color) {
    fill_ = color;
    return *this;
  }
  /// The widget's id, hashed from `source` in the current ID scope; otherwise the next
  /// automatic id of the window (bars numbered in drawing order each frame).
  DraggableProgressBar& id(std::string source) {
    id_ = std::move(source);
    return *this;
  }
  DraggableProgressBar& speed(float factor) {
    speed_ = factor;
    return *this;
  }
  /// A bar that is not interactive only displays.
  DraggableProgressBar& interactive(bool on) {
    interactive_ = on;
    return *this;
  }

  /// Draws the bar, or its text field while it is edited (then the last item); whether
  /// the value changed (entering text edit counts as a change). Faults with
  /// "min > max, or either was NaN. min = {}, max = {}" for an unordered range.
  bool show();

private:
  bool show_text_field(ImGuiID edit_id, std::string& edit_text, float width, float height);
  bool show_bar(ImGuiID id, ImGuiID edit_id, float width, float height);
  bool finite_range() const;
  /// The filled share of the bar, 0 … 1.
  float fraction() const;
  /// The value change of a drag by `dx` points over a bar `width` wide, before speed.
  float drag_step(float dx, float width) const;

  float& value_;
  float min_;
  float max_;
  std::optional<std::string> text_;
  std::optional<float> width_;
  std::optional<ImU32> fill_;
  std::optional<std::string> id_;
  float speed_ = 1.0f;
  bool interactive_ = true;
};

}  // namespace render_toolkit::ui
