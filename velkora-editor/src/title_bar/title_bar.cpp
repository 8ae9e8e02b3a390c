/*
 * Draws the window's title bar with ImGui and turns clicks on it into window actions.
 * TitleBar::draw takes one chrome snapshot per call, cuts the bar off the top of the caller's
 * area, handles gestures on the title, paints title and path, and then places the window buttons.
 * Gestures and clicks go out through chrome::request_action rather than changing the window here.
 * Positions come from title_area and layout_title, which keeps the geometry apart from the
 * painting.
 */
#include "velkora_editor/title_bar/title_bar.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>

#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/named_resource.hpp"
#include "app_framework/window/update_mode.hpp"
#include "velkora_editor/editor/region_window.hpp"
#include "velkora_editor/title_bar/title_layout.hpp"

namespace velkora_editor::title_bar {

namespace ecs = app_framework::ecs;
namespace chrome = window_chrome;
using app_framework::tiles::Rect;

namespace {

// Measures with the font current at the call, so it has to run in the same ImGui window and font
// state as the AddText calls that rely on it.
float text_width(const std::string& text) { return ImGui::CalcTextSize(text.c_str()).x; }

/// The title text of `snapshot` and the path, elided as layout_title says, into `area`.
void paint_title(Rect area, const std::string& title, const std::optional<std::string>& path) {
  static constexpr const char* kSeparator = " - ";
  static constexpr const char* kEllipsis = "…";
  const TitleLayout layout = layout_title(
      area.min.x, area.max.x,
      {text_width(title), text_width(kSeparator), path ? std::optional(text_width(*path)) : std::nullopt,
       text_width(kEllipsis)});
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImU32 color = ImGui::GetColorU32(ImGuiCol_Text);
  // Centres one line of text: in an area from y 0 to 30 with a 14 pixel font, the text starts at y
  // 8.
  const float y = area.center().y - ImGui::GetFontSize() / 2;
  // Intersecting with the current clip rectangle keeps a title wider than the area from running
  // under the window buttons.
  draw.PushClipRect(ImVec2(area.min.x, area.min.y), ImVec2(area.max.x, area.max.y), true);
  draw.AddText(ImVec2(layout.title_x, y), color, title.c_str());
  if (layout.separator_x) draw.AddText(ImVec2(*layout.separator_x, y), color, kSeparator);
  if (layout.ellipsis_x) draw.AddText(ImVec2(*layout.ellipsis_x, y), color, kEllipsis);
  if (layout.path_x) {
    // An elided path is drawn whole but shifted left, so its end meets the right edge. This second
    // clip hides the beginning, which would otherwise show through the ellipsis, separator and
    // title.
    draw.PushClipRect(ImVec2(layout.path_clip_x, area.min.y), ImVec2(area.max.x, area.max.y), true);
    // layout_title sets path_x only when it was given a path width, so `path` holds a value here.
    draw.AddText(ImVec2(*layout.path_x, y), color, path->c_str());
    draw.PopClipRect();
  }
  draw.PopClipRect();
}

void ask_for_a_frame(ecs::World& world) {
  if (auto redraw = world.get_resource_mut<ecs::Messages<app_framework::window::RequestRedraw>>()) (*redraw)->write({});
}

/// Double click: maximise or restore; else a drag that begins: a system drag-move.
void title_area_gestures(Rect area, ecs::World& world, const chrome::WindowChromeSnapshot& snapshot) {
  ImGui::SetCursorScreenPos(ImVec2(area.min.x, area.min.y));
  ImGui::InvisibleButton("##title_area", ImVec2(area.width(), area.height()));
  // Tested before the drag, so the second press of a double click toggles the size instead of
  // starting a move.
  if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Arrow);
    chrome::request_action(world, snapshot.maximized ? chrome::WindowAction::Restore : chrome::WindowAction::Maximize);
  } else if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
    if (snapshot.maximized) ImGui::SetMouseCursor(ImGuiMouseCursor_Arrow);
    chrome::request_action(world, chrome::WindowAction::StartDrag);
    // Letting go of the item makes this one request per press: with the button still held,
    // IsItemActive would otherwise stay true and ask for the drag again on the next frame.
    ImGui::ClearActiveID();
    ask_for_a_frame(world);
  }
}

// Scales all four channels, alpha included, and rounds: 255 at factor 0.5 becomes 128. The factor
// must lie within 0 to 1, since a larger result would spill into the neighbouring channel's bits.
ImU32 faded(ImU32 color, float factor) {
  const auto channel = [&](int shift) {
    return static_cast<ImU32>(std::lround(static_cast<float>((color >> shift) & 0xFF) * factor)) << shift;
  };
  return channel(IM_COL32_R_SHIFT) | channel(IM_COL32_G_SHIFT) | channel(IM_COL32_B_SHIFT) | channel(IM_COL32_A_SHIFT);
}

// `box` is the top left corner of a square with side window_button_glyph_size. Insets are measured
// inward from its edges, so a larger inset gives a smaller glyph.
void paint_glyph(ImDrawList& draw, WindowButton kind, ImVec2 box, ImU32 color, const style::EditorStyle& style) {
  const float s = style.window_button_glyph_size, w = style.window_button_stroke_width;
  switch (kind) {
    case WindowButton::Close: {
      const float i = style.window_button_glyph_inset;
      draw.AddLine(ImVec2(box.x + i, box.y + i), ImVec2(box.x + s - i, box.y + s - i), color, w);
      draw.AddLine(ImVec2(box.x + s - i, box.y + i), ImVec2(box.x + i, box.y + s - i), color, w);
      return;
    }
    case WindowButton::Maximize: {
      const float i = style.maximize_glyph_inset;
      draw.AddRect(ImVec2(box.x + i, box.y + i), ImVec2(box.x + s - i, box.y + s - i), color, 0, 0, w);
      return;
    }
    case WindowButton::Minimize: {
      const float i = style.minimize_glyph_inset;
      draw.AddLine(ImVec2(box.x + i, box.y + s / 2), ImVec2(box.x + s - i, box.y + s / 2), color, w);
      return;
    }
    case WindowButton::Restore: {
      const float r = style.restore_glyph_size;
      const style::Vec2 back = style.restore_glyph_offsets[0], front = style.restore_glyph_offsets[1];
      // The front square is a full outline, while the back one gets just two edges, so that it
      // looks partly covered without any fill.
      draw.AddRect(ImVec2(box.x + front.x, box.y + front.y), ImVec2(box.x + front.x + r, box.y + front.y + r), color, 0,
                   0, w);
      // The back square's top and right edges.
      const ImVec2 top_left(box.x + back.x, box.y + back.y), top_right(top_left.x + r, top_left.y);
      draw.AddLine(top_left, top_right, color, w);
      draw.AddLine(top_right, ImVec2(top_right.x, top_right.y + r), color, w);
      return;
    }
  }
}

const char* tooltip(WindowButton kind) {
  switch (kind) {
    case WindowButton::Close: return "Close the window";
    case WindowButton::Restore: return "Restore window";
    case WindowButton::Maximize: return "Maximize window";
    case WindowButton::Minimize: return "Minimize the window";
  }
  // Reached only by a value outside the enumerators; the empty text keeps the "%s" in the caller
  // valid.
  return "";
}

}  // namespace

// Submits an invisible ImGui item for input and paints the button by hand over the same rectangle.
// Returns true in the frame of the click; the action is left to the caller.
bool window_button(Rect rect, WindowButton kind, bool focused, const style::EditorStyle& style) {
  ImGui::SetCursorScreenPos(ImVec2(rect.min.x, rect.min.y));
  // The buttons share one label, so the kind is what gives each its own ImGui ID.
  ImGui::PushID(static_cast<int>(kind));
  const bool clicked = ImGui::InvisibleButton("##window_button", ImVec2(rect.width(), rect.height()));
  ImGui::PopID();
  // This and the flags below describe the last submitted item, so both must be read before another
  // item is added.
  const bool hovered = ImGui::IsItemHovered();
  const bool enabled = !(ImGui::GetItemFlags() & ImGuiItemFlags_Disabled);
  ImU32 color = kind == WindowButton::Close && hovered ? IM_COL32_WHITE : ImGui::GetColorU32(ImGuiCol_Text);
  // An unfocused window's buttons look faded but still take clicks; focus affects the colour
  // alone.
  if (!focused || !enabled) color = faded(color, ImGui::GetStyle().DisabledAlpha);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  // Painted before the glyph so that it lies behind it, and stopped one divider width above the
  // bottom to leave the dividing line uncovered.
  if (hovered && enabled)
    draw.AddRectFilled(ImVec2(rect.min.x, rect.min.y), ImVec2(rect.max.x, rect.max.y - style.divider_width),
                       ImGui::GetColorU32(ImGuiCol_ButtonHovered));
  const float s = style.window_button_glyph_size;
  const app_framework::tiles::Vec2 c = rect.center();
  paint_glyph(draw, kind, ImVec2(c.x - s / 2, c.y - s / 2), color, style);
  if (hovered) ImGui::SetTooltip("%s", tooltip(kind));
  return clicked;
}

// `area` is both input and output: on return it is what remains below the bar. Without a chrome
// snapshot no bar is drawn and `area` stays as it was.
void TitleBar::draw(Rect& area, ecs::World& world, const std::optional<std::filesystem::path>& document_label) const {
  const std::optional<chrome::WindowChromeSnapshot> snapshot = chrome::snapshot(world);
  if (!snapshot) return;
  const style::EditorStyle style = ecs::named_resource<style::EditorStyle>(world);
  // The bar cannot outgrow the area: with 20 pixels available and a height of 30 it takes 20,
  // leaving an area of zero height.
  const Rect bar{area.min, {area.max.x, std::min(area.min.y + style.title_bar_height, area.max.y)}};
  area.min.y = bar.max.y;
  // The insets move the title and buttons inward; the background and the divider still span the
  // full bar.
  const Rect content{{bar.min.x + style.title_bar_inset_left, bar.min.y}, {bar.max.x - style.title_bar_inset_right, bar.max.y}};

  editor::begin_region("##title_bar", bar, ImVec2(0, 0), ImGui::GetColorU32(ImGuiCol_ChildBg));
  const Rect title = title_area(content, snapshot->undecorated, snapshot->windowed, style);
  // title_area gives zero width when there is no room, and ImGui asserts on an invisible button of
  // zero width.
  if (title.width() > 0) {
    if (snapshot->windowed) title_area_gestures(title, world, *snapshot);
    const std::optional<std::string> path =
        document_label ? std::optional(document_label->string()) : std::nullopt;
    paint_title(title, snapshot->title, path);
    // A plain rectangle test rather than an item test, because a window that is not windowed has
    // no title button to ask. The tooltip carries the full text, including what the elision hides.
    if (ImGui::IsMouseHoveringRect(ImVec2(title.min.x, title.min.y), ImVec2(title.max.x, title.max.y)))
      ImGui::SetTooltip("%s", path ? (snapshot->title + " - " + *path).c_str() : snapshot->title.c_str());
  }
  if (snapshot->undecorated && snapshot->windowed) draw_window_buttons(content, world, *snapshot, style);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  // Half a width above the bottom keeps the whole line inside the bar: bottom 30 and width 2 give
  // y 29, covering 28 to 30.
  const float y = bar.max.y - style.divider_width / 2;
  draw.AddLine(ImVec2(bar.min.x, y), ImVec2(bar.max.x, y), ImGui::GetColorU32(ImGuiCol_Separator), style.divider_width);
  ImGui::End();
}

// Lays the buttons from the right edge inward. With the edge at 800, a close width of 50 and 40
// for the others, Close spans 750 to 800, the size button 710 to 750 and Minimize 670 to 710.
// title_area reserves the same total, so a change in number or width must be made there too.
void TitleBar::draw_window_buttons(Rect content, ecs::World& world, const chrome::WindowChromeSnapshot& snapshot,
                                   const style::EditorStyle& style) const {
  float right = content.max.x;
  // Each call moves `right`, so the order of the calls is the order on screen and a button must
  // call it exactly once.
  const auto next = [&](float width) {
    const Rect rect{{right - width, content.min.y}, {right, content.max.y}};
    right -= width;
    return rect;
  };
  if (window_button(next(style.close_button_width), WindowButton::Close, snapshot.focused, style))
    chrome::request_action(world, chrome::WindowAction::Close);
  const WindowButton size = snapshot.maximized ? WindowButton::Restore : WindowButton::Maximize;
  if (window_button(next(style.window_button_width), size, snapshot.focused, style)) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Arrow);
    chrome::request_action(world, snapshot.maximized ? chrome::WindowAction::Restore : chrome::WindowAction::Maximize);
  }
  if (window_button(next(style.window_button_width), WindowButton::Minimize, snapshot.focused, style))
    chrome::request_action(world, chrome::WindowAction::Minimize);
}

}  // namespace velkora_editor::title_bar
