/*
 * Breaks text into lines and draws them. The layout step stores each line as a pair of offsets
 * with the overall size, and the drawing step applies those offsets to the text again, so it must
 * be given the same text.
 */
#include "log_panel_galley.hpp"

#include <algorithm>
#include <cmath>

namespace velkora_editor::log {

std::shared_ptr<const PanelGalley> layout_panel_galley(std::string_view text, const ImFont& font, float font_size,
                                                       float wrap_width) {
  auto galley = std::make_shared<PanelGalley>();
  // The word-wrap call takes a scale, not a size: a font of size 13 drawn at 26 gives 2.
  const float scale = font_size / font.FontSize;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const auto add_line = [&](const char* from, const char* to) {
    // Offsets, unlike pointers, stay valid when the string that owns the text is moved.
    galley->lines.emplace_back(from - begin, to - begin);
    const ImVec2 size = font.CalcTextSizeA(font_size, FLT_MAX, 0.0f, from, to);
    galley->size.x = std::max(galley->size.x, size.x);
    galley->size.y += font_size;
  };
  for (const char* line = begin;;) {
    const char* line_end = std::find(line, end, '\n');
    const char* at = line;
    // The body runs at least once, so an empty line still takes up height: "a\n" gives two lines,
    // the second empty.
    do {
      const char* next = std::isfinite(wrap_width) ? font.CalcWordWrapPositionA(scale, at, line_end, wrap_width)
                                                   : line_end;
      if (next == at && next < line_end) ++next;  // never stall on a glyph wider than the width
      add_line(at, next);
      at = next;
      while (at < line_end && (*at == ' ' || *at == '\t')) ++at;  // blanks at a break are not shown
    } while (at < line_end);
    if (line_end == end) break;
    line = line_end + 1;
  }
  return galley;
}

void show_panel_galley(std::string_view text, const PanelGalley& galley, const ImFont& font, float font_size,
                       ImU32 color) {
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  for (const auto& [from, to] : galley.lines) {
    draw_list.AddText(&font, font_size, at, color, text.data() + from, text.data() + to);
    at.y += font_size;
  }
  // Drawing on the draw list does not advance ImGui's cursor; this reserves the space, so that
  // following items land below or beside the text.
  ImGui::Dummy(galley.size);
}

}  // namespace velkora_editor::log
