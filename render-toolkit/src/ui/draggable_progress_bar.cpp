/*
 * Draws a progress bar that can be dragged to change its value, or double-clicked to type one. The
 * presence of a stored edit text under the bar's edit id decides which of the two forms show()
 * draws. Double-clicking stores that text, and leaving the field removes it, so the switch takes
 * effect on the following call. Values are held within the bounds only when both are finite;
 * otherwise the bar is drawn and dragged on a scale centred on zero.
 */
#include "render_toolkit/ui/draggable_progress_bar.hpp"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "render_toolkit/ui/progress_bar_tooltip.hpp"
#include "tarven_utils/float_ops.hpp"
#include "temp_texts.hpp"

namespace render_toolkit::ui {
namespace {

/// Bars without an id of their own are numbered in drawing order, per window and frame.
ImGuiID automatic_id() {
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  const ImGuiID frame_key = ImGui::GetID("##draggable_progress_bar_frame");
  const ImGuiID count_key = ImGui::GetID("##draggable_progress_bar_count");
  const int frame = ImGui::GetFrameCount();
  // The count restarts when the stored frame isn't the current one. The third unnamed bar in a
  // window gets number 2, so adding or hiding a bar ahead of it changes its id, and any state kept
  // under that id no longer follows it.
  const int count = storage.GetInt(frame_key, -1) == frame ? storage.GetInt(count_key, 0) : 0;
  storage.SetInt(frame_key, frame);
  storage.SetInt(count_key, count + 1);
  ImGui::PushID("##draggable_progress_bar");
  const ImGuiID id = ImGui::GetCurrentWindow()->GetID(count);
  ImGui::PopID();
  return id;
}

/// The text as a float when all of it is one (a NaN is refused: it would poison the
/// value it is written to).
std::optional<float> parse_value(const std::string& text) {
  float parsed = 0.0f;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, parsed);
  // The whole text must be consumed: "1.5x", a leading space or an empty text is refused. An
  // infinity does parse, and is clamped later if the range is finite.
  if (error != std::errc() || stop != end || std::isnan(parsed)) return std::nullopt;
  return parsed;
}

/// Where the window remembers that the text field of `edit_id` asked for the keyboard.
ImGuiID focus_asked_key(ImGuiID edit_id) { return ImHashStr("focus_asked", 0, edit_id); }

// Clears the focus mark too, so that the next edit of the same bar asks for the keyboard again.
// References to the stored text must not be used after this.
void leave_text_edit(ImGuiID edit_id) {
  ImGui::GetStateStorage()->SetBool(focus_asked_key(edit_id), false);
  temp_texts::remove(edit_id);
}

}  // namespace

bool DraggableProgressBar::show() {
  // Written as a negation so that a NaN bound is caught as well as a reversed pair.
  if (!(min_ <= max_)) tarven_utils::unordered_clamp_bounds(min_, max_);
  const float width = width_ ? *width_ : std::min(ImGui::GetContentRegionAvail().x, progress_bar_default_width);
  const float height = ImGui::GetFrameHeight();
  const ImGuiID id = id_ ? ImGui::GetID(id_->c_str()) : automatic_id();
  // Derived from the bar's id, which ties the text being typed to this bar across frames.
  const ImGuiID edit_id = ImHashStr("edit_text", 0, id);
  if (std::string* edit_text = temp_texts::find(edit_id)) {
    if (interactive_) return show_text_field(edit_id, *edit_text, width, height);
    // A bar that stopped being interactive (a joint's while the simulation plays) drops
    // its edit: only an interactive bar may write a typed value.
    leave_text_edit(edit_id);
  }
  return show_bar(id, edit_id, width, height);
}

bool DraggableProgressBar::show_text_field(ImGuiID edit_id, std::string& edit_text, float width, float height) {
  ImGuiWindow& window = *ImGui::GetCurrentWindow();
  // The field asks for the keyboard once; asking again would keep it from losing focus
  // to a click elsewhere.
  if (!window.StateStorage.GetBool(focus_asked_key(edit_id))) {
    ImGui::SetKeyboardFocusHere();
    window.StateStorage.SetBool(focus_asked_key(edit_id), true);
  }
  ImGui::PushID(static_cast<int>(edit_id));
  const float scale = window.FontWindowScale;
  // Scales the window font so that text comes out at progress_bar_font_size: a window scale of 1
  // with a current size of 20 and a wanted size of 10 gives 0.5.
  ImGui::SetWindowFontScale(scale * progress_bar_font_size / ImGui::GetFontSize());
  ImGui::SetNextItemWidth(width);
  // Measured after the font change, so the field ends up as tall as the bar it replaces. Height 20
  // with font size 12 gives 4 above and below.
  const float padding = std::max((height - ImGui::GetFontSize()) / 2, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, padding));
  const bool entered = ImGui::InputText("##edit_text", &edit_text, ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::PopStyleVar();
  ImGui::SetWindowFontScale(scale);

  bool changed = false;
  // Must directly follow the InputText, as it asks about the last item. Losing focus without Enter
  // closes the field and drops the typed text.
  const bool leaves = entered || ImGui::IsItemDeactivated();
  if (entered) {
    // Enter on text that isn't a number still closes the field, but keeps the old value.
    if (const std::optional<float> parsed = parse_value(edit_text)) {
      value_ = finite_range() ? tarven_utils::checked_clamp(*parsed, min_, max_) : *parsed;
      changed = true;
    }
  }
  ImGui::PopID();
  // Comes last because `edit_text` refers to the stored string that is removed here.
  if (leaves) leave_text_edit(edit_id);
  return changed;
}

bool DraggableProgressBar::show_bar(ImGuiID id, ImGuiID edit_id, float width, float height) {
  ImGuiWindow& window = *ImGui::GetCurrentWindow();
  const ImRect rect(window.DC.CursorPos, ImVec2(window.DC.CursorPos.x + width, window.DC.CursorPos.y + height));
  ImGui::ItemSize(rect.GetSize());
  // A bar that is clipped away stops here, after taking up its space in the layout, so its value
  // is neither clamped nor changed.
  if (!ImGui::ItemAdd(rect, id)) return false;
  // Corrects a value that was set from outside the range. This alone isn't reported as a change.
  if (finite_range()) value_ = tarven_utils::checked_clamp(value_, min_, max_);

  bool changed = false, hovered = false, held = false;
  if (interactive_) {
    ImGui::ButtonBehavior(rect, id, &hovered, &held);
    const ImGuiIO& io = ImGui::GetIO();
    if (hovered && io.MouseDoubleClicked[ImGuiMouseButton_Left]) {
      // The default float format is the shortest text that reads back as the same float, so
      // pressing Enter at once doesn't alter the value.
      temp_texts::store(edit_id, fmt::format("{}", value_));
      changed = true;
    } else if (held && io.MouseDelta.x != 0.0f) {
      const float factor = io.KeyAlt ? progress_bar_fine_factor : 1.0f;
      // Applied per frame to the mouse's latest movement, so pressing or releasing Alt in mid-drag
      // affects only the movement that follows.
      value_ += factor * drag_step(io.MouseDelta.x, width) * speed_;
      if (finite_range()) value_ = tarven_utils::checked_clamp(value_, min_, max_);
      changed = true;
    }
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  }

  const float rounding = ImGui::GetStyle().FrameRounding;
  const ImU32 background = ImGui::GetColorU32(!interactive_ ? ImGuiCol_FrameBg
                                              : held        ? ImGuiCol_FrameBgActive
                                              : hovered     ? ImGuiCol_FrameBgHovered
                                                            : ImGuiCol_FrameBg);
  window.DrawList->AddRectFilled(rect.Min, rect.Max, background, rounding);
  // Nothing is filled at the lower bound, or when the range is a single point.
  if (const float share = fraction(); share > 0) {
    const ImU32 color = fill_ ? *fill_ : interactive_ ? ImGui::GetColorU32(ImGuiCol_Header) : IM_COL32(80, 80, 80, 255);
    window.DrawList->AddRectFilled(rect.Min, ImVec2(rect.Min.x + share * width, rect.Max.y), color, rounding);
  }
  if (text_) {
    ImFont* font = ImGui::GetFont();
    const ImVec2 size = font->CalcTextSizeA(progress_bar_font_size, FLT_MAX, 0.0f, text_->c_str());
    const ImVec2 centre = rect.GetCenter();
    window.DrawList->AddText(font, progress_bar_font_size, ImVec2(centre.x - size.x / 2, centre.y - size.y / 2),
                             ImGui::GetColorU32(ImGuiCol_Text), text_->c_str());
  }
  if (interactive_ && hovered) ImGui::SetTooltip("%s", progress_bar_tooltip(value_, min_, max_).c_str());
  // Lets ImGui's own queries, such as IsItemEdited, report the change for this hand-drawn item.
  if (changed) ImGui::MarkItemEdited(id);
  return changed;
}

bool DraggableProgressBar::finite_range() const { return std::isfinite(min_) && std::isfinite(max_); }

float DraggableProgressBar::fraction() const {
  // Without a finite range, -1 is empty, 0 is half full and 1 or more is full.
  if (!finite_range()) return std::clamp((value_ + 1.0f) / 2.0f, 0.0f, 1.0f);
  // Equal bounds would otherwise divide by zero.
  if (max_ == min_) return 0.0f;
  return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

float DraggableProgressBar::drag_step(float dx, float width) const {
  // The bar's width spans the range, so the fill keeps pace with the mouse at speed 1: 20 pixels
  // on a bar 200 wide over 0 to 10 move the value by 1.
  if (finite_range()) return dx / width * (max_ - min_);
  // Within ±1 the full width spans 2, matching fraction(). Beyond that the fill no longer moves,
  // and each pixel is worth 0.01 whatever the width.
  return std::abs(value_) > 1.0f ? dx * 0.01f : dx / width * 2.0f;
}

}  // namespace render_toolkit::ui
