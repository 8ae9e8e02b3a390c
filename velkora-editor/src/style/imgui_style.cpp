/*
 * Translates the editor's own style into a complete ImGuiStyle. Colours come from a table that
 * pairs ImGui slots with fields of EditorStyle, while shapes and spacing are fixed here. The
 * result is returned by value and no ImGui context is touched, so the caller decides where and
 * when to assign it.
 */
#include "velkora_editor/style/imgui_style.hpp"

#include <utility>

namespace velkora_editor::style {

namespace {

/// Which editor colour each ImGui colour takes. ImGui has one text colour for every
/// widget state; it takes the colour of plain (non-interactive) text.
constexpr std::pair<ImGuiCol_, Color32 EditorStyle::*> palette[] = {
    {ImGuiCol_Text, &EditorStyle::text_color},
    {ImGuiCol_TextDisabled, &EditorStyle::weak_text_color},
    {ImGuiCol_WindowBg, &EditorStyle::window_fill},
    {ImGuiCol_ChildBg, &EditorStyle::panel_fill},
    {ImGuiCol_PopupBg, &EditorStyle::window_fill},
    {ImGuiCol_MenuBarBg, &EditorStyle::panel_fill},
    {ImGuiCol_Border, &EditorStyle::separator_color},
    {ImGuiCol_FrameBg, &EditorStyle::inactive_bg_fill},
    {ImGuiCol_FrameBgHovered, &EditorStyle::hovered_bg_fill},
    {ImGuiCol_FrameBgActive, &EditorStyle::active_bg_fill},
    {ImGuiCol_TitleBg, &EditorStyle::noninteractive_bg_fill},
    {ImGuiCol_TitleBgActive, &EditorStyle::noninteractive_bg_fill},
    {ImGuiCol_TitleBgCollapsed, &EditorStyle::noninteractive_bg_fill},
    {ImGuiCol_ScrollbarBg, &EditorStyle::extreme_bg_color},
    {ImGuiCol_ScrollbarGrab, &EditorStyle::inactive_bg_fill},
    {ImGuiCol_ScrollbarGrabHovered, &EditorStyle::hovered_bg_fill},
    {ImGuiCol_ScrollbarGrabActive, &EditorStyle::active_weak_bg_fill},
    {ImGuiCol_CheckMark, &EditorStyle::inactive_text_color},
    {ImGuiCol_SliderGrab, &EditorStyle::inactive_text_color},
    {ImGuiCol_SliderGrabActive, &EditorStyle::active_text_color},
    {ImGuiCol_Button, &EditorStyle::inactive_bg_fill},
    {ImGuiCol_ButtonHovered, &EditorStyle::hovered_bg_fill},
    {ImGuiCol_ButtonActive, &EditorStyle::active_bg_fill},
    {ImGuiCol_Header, &EditorStyle::selection_bg_fill},
    {ImGuiCol_HeaderHovered, &EditorStyle::hovered_weak_bg_fill},
    {ImGuiCol_HeaderActive, &EditorStyle::active_weak_bg_fill},
    {ImGuiCol_Separator, &EditorStyle::separator_color},
    {ImGuiCol_SeparatorHovered, &EditorStyle::hovered_bg_fill},
    {ImGuiCol_SeparatorActive, &EditorStyle::active_bg_fill},
    {ImGuiCol_ResizeGrip, &EditorStyle::inactive_bg_fill},
    {ImGuiCol_ResizeGripHovered, &EditorStyle::hovered_bg_fill},
    {ImGuiCol_ResizeGripActive, &EditorStyle::active_bg_fill},
    {ImGuiCol_Tab, &EditorStyle::inactive_bg_fill},
    {ImGuiCol_TabHovered, &EditorStyle::hovered_bg_fill},
    {ImGuiCol_TabActive, &EditorStyle::open_bg_fill},
    {ImGuiCol_TabUnfocused, &EditorStyle::noninteractive_bg_fill},
    {ImGuiCol_TabUnfocusedActive, &EditorStyle::open_weak_bg_fill},
    {ImGuiCol_TableHeaderBg, &EditorStyle::faint_bg_color},
    {ImGuiCol_TableBorderStrong, &EditorStyle::separator_color},
    {ImGuiCol_TableBorderLight, &EditorStyle::separator_color},
    {ImGuiCol_TableRowBgAlt, &EditorStyle::faint_bg_color},
    {ImGuiCol_TextSelectedBg, &EditorStyle::selection_bg_fill},
    {ImGuiCol_DragDropTarget, &EditorStyle::selection_stroke_color},
    {ImGuiCol_NavHighlight, &EditorStyle::selection_stroke_color},
    {ImGuiCol_ModalWindowDimBg, &EditorStyle::popup_shadow_color},
};

}  // namespace

ImGuiStyle editor_imgui_style(const EditorStyle& style) {
  ImGuiStyle out;
  // The dark preset has to come first: it fills every colour slot, including those the table
  // leaves out, such as the plot colours. Run after the loop, it would overwrite the editor's
  // colours.
  ImGui::StyleColorsDark(&out);
  // Each entry holds a pointer to a member, so the Text slot reads style.text_color. Mapping
  // another slot takes just a new table row.
  for (const auto& [slot, color] : palette) out.Colors[slot] = to_imgui(style.*color);

  // Square corners, no outlines.
  out.WindowRounding = out.ChildRounding = out.FrameRounding = out.PopupRounding = 0;
  out.ScrollbarRounding = out.GrabRounding = out.TabRounding = 0;
  // With these widths at 0 the Border colour from the table does not show around windows and
  // frames.
  out.WindowBorderSize = out.ChildBorderSize = out.PopupBorderSize = out.FrameBorderSize = out.TabBorderSize = 0;

  // Pairs are horizontal, then vertical, in pixels.
  out.ItemSpacing = ImVec2(8, 4);
  // The vertical part counts twice in a frame's height: a 14 pixel font gives rows of 14 + 2 * 2 =
  // 18. The file explorer's rows take their height from this.
  out.FramePadding = ImVec2(5, 2);
  out.ItemInnerSpacing = ImVec2(4, 4);
  out.WindowPadding = ImVec2(10, 8);
  // One Indent call moves by this much, so in the file tree children start at 14 and grandchildren
  // at 28.
  out.IndentSpacing = 14;
  out.ScrollbarSize = 10;
  // Keeps the scrollbar's handle large enough to grab when the content is very long.
  out.GrabMinSize = 12;
  return out;
}

}  // namespace velkora_editor::style
