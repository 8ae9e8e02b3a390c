#pragma once

// The editor's look in one record: fonts, the palette that becomes ImGui's style, the
// view and log palettes, the clear colour and the metrics of toolbar, tabs, title bar
// and window buttons. Colours are 8-bit sRGB; an alpha below 255 is unmultiplied.

#include <array>
#include <cstdint>
#include <string>

#include "tarven_utils/type_name.hpp"

namespace velkora_editor::style {

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color32&) const = default;
};

struct Vec2 {
  float x = 0, y = 0;
  bool operator==(const Vec2&) const = default;
};

struct EditorStyle {
  // Fonts
  std::string font_name = "Inter Medium";
  std::string fallback_font_name = "Droid Sans Fallback";

  // ImGui style (apply_default_style)
  Color32 text_color{179, 179, 179};
  Color32 inactive_text_color{214, 214, 214};
  Color32 hovered_text_color{220, 220, 220};
  Color32 active_text_color{255, 255, 255};
  Color32 open_text_color{255, 255, 255};
  Color32 selection_stroke_color{255, 255, 255};
  Color32 weak_text_color{125, 140, 146};
  Color32 hyperlink_color{202, 216, 222};
  Color32 noninteractive_bg_fill{13, 13, 13};
  Color32 noninteractive_weak_bg_fill{13, 13, 13};
  Color32 separator_color{39, 38, 38};
  Color32 inactive_bg_fill{39, 38, 38};
  Color32 hovered_bg_fill{44, 43, 43};
  Color32 hovered_weak_bg_fill{44, 43, 43};
  Color32 active_bg_fill{44, 43, 43};
  Color32 active_weak_bg_fill{55, 55, 55};
  Color32 open_bg_fill{44, 43, 43};
  Color32 open_weak_bg_fill{44, 43, 43};
  Color32 selection_bg_fill{24, 106, 221, 230};
  Color32 faint_bg_color{23, 23, 23};
  Color32 extreme_bg_color{10, 10, 10};
  Color32 code_bg_color{33, 33, 33};
  Color32 warn_color{255, 122, 12};
  Color32 error_color{171, 1, 22};
  Color32 window_shadow_color{0, 0, 0, 150};
  Color32 window_fill{30, 30, 30};
  Color32 panel_fill{20, 20, 20};
  Color32 popup_shadow_color{0, 0, 0, 150};
  Color32 text_cursor_color{90, 129, 255};

  // Widget text per state inside view bodies
  Color32 view_text_color{160, 160, 160};
  Color32 view_inactive_text_color{208, 208, 208};
  Color32 view_hovered_text_color{220, 220, 220};
  Color32 view_active_text_color{232, 232, 232};
  Color32 view_open_text_color{232, 232, 232};

  // Log entries by level
  Color32 log_error_color{255, 105, 129};
  Color32 log_warn_color{255, 122, 12};
  Color32 log_info_color{0, 218, 126};
  Color32 log_debug_color{173, 187, 255};
  Color32 log_trace_color{174, 194, 202};

  /// The renderer's clear colour: sRGB 10/255 in each channel, opaque.
  std::array<float, 4> clear_color{10.0f / 255, 10.0f / 255, 10.0f / 255, 1.0f};

  // Metrics, in logical pixels
  Color32 divider_color{40, 40, 40};
  float divider_width = 0.5f;
  float panel_padding = 8.0f;
  float tab_bar_height = 28.0f;
  float pane_menu_icon_size = 16.0f;
  float tab_title_spacing = 12.0f;
  float tab_close_padding = 4.0f;
  float toolbar_button_size = 40.0f;
  float toolbar_icon_size = 20.0f;
  std::int8_t toolbar_margin = 8;
  float title_bar_height = 34.0f;
  std::int8_t title_bar_inset_left = 78;
  std::int8_t title_bar_inset_right = 78;
  float title_area_fraction = 0.5f;
  float window_border_width = 0.5f;
  float close_button_width = 48.0f;
  float window_button_width = 42.0f;
  float window_button_glyph_size = 10.0f;
  float window_button_stroke_width = 1.0f;
  float window_button_glyph_inset = 1.5f;
  float restore_glyph_size = 7.0f;
  std::array<Vec2, 2> restore_glyph_offsets{Vec2{2.0f, 0.5f}, Vec2{0.5f, 2.0f}};
  float maximize_glyph_inset = 1.0f;
  float minimize_glyph_inset = 1.0f;
};

}  // namespace velkora_editor::style

TARVEN_TYPE_NAME(velkora_editor::style::EditorStyle, "velkora_editor::style::EditorStyle");
