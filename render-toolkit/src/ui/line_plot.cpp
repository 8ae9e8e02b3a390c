/*
 * Draws a titled line chart through ImGui's internal draw-list API. line_plot reserves the frame
 * in the layout, asks fit_plot_bounds for the data range and formats the y labels, whose widest
 * text fixes the left edge of the plot area. Grid, labels, curves and legend are then painted in
 * that order, so later ones lie on top. The view is refitted on each call that gets that far, and
 * no state is kept between calls.
 */
#include "render_toolkit/ui/line_plot.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <limits>

namespace render_toolkit::ui {
namespace {

// tick divides by TICKS - 1, so this must stay at least 2. Five ticks over [0, 10] fall at 0, 2.5,
// 5, 7.5 and 10, both ends included.
constexpr int TICKS = 5;
constexpr float PAD = 4.0f;
constexpr std::array<ImU32, 8> PALETTE{
    IM_COL32(0, 114, 189, 255),  IM_COL32(217, 83, 25, 255),  IM_COL32(237, 177, 32, 255),
    IM_COL32(126, 47, 142, 255), IM_COL32(119, 172, 48, 255), IM_COL32(77, 190, 238, 255),
    IM_COL32(162, 20, 47, 255),  IM_COL32(200, 200, 200, 255)};

/// [min, max] widened by half a unit on each side when it is a single value.
void widen_flat(double& min, double& max) {
  // The mapping to the screen divides by max - min, so a flat range has to gain some extent: 3 to
  // 3 becomes 2.5 to 3.5, which puts the value in the middle of the axis.
  if (min < max) return;
  min -= 0.5;
  max += 0.5;
}

/// The value of tick `i` of TICKS spread evenly over [min, max].
double tick(double min, double max, int i) { return min + (max - min) * i / (TICKS - 1); }

}  // namespace

PlotBounds fit_plot_bounds(std::span<const PlotLine> lines) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starting inverted lets the first point set both ends of both axes, and leaves x_min above
  // x_max when there was no point at all.
  PlotBounds bounds{inf, -inf, inf, -inf};
  for (const PlotLine& line : lines) {
    for (const PlotPoint& p : line.points) {
      bounds.x_min = std::min(bounds.x_min, p.x);
      bounds.x_max = std::max(bounds.x_max, p.x);
      bounds.y_min = std::min(bounds.y_min, p.y);
      bounds.y_max = std::max(bounds.y_max, p.y);
    }
  }
  // This has to come before the widening, which would otherwise treat the inverted infinities as a
  // flat range.
  if (bounds.x_min > bounds.x_max) return PlotBounds{};
  widen_flat(bounds.x_min, bounds.x_max);
  widen_flat(bounds.y_min, bounds.y_max);
  return bounds;
}

void line_plot(std::string_view title, std::span<const PlotLine> lines, const PlotAxisLabels& labels, float height) {
  ImGuiWindow& window = *ImGui::GetCurrentWindow();
  if (window.SkipItems) return;
  const float width = ImGui::GetContentRegionAvail().x;
  const float line_height = ImGui::GetTextLineHeight();
  // The string_view need not end in a null, while the ImGui calls below take C strings.
  const std::string title_text(title);
  const float title_width = ImGui::CalcTextSize(title_text.c_str()).x;
  // Centres the title; one wider than the region starts at the left edge instead of moving out of
  // it.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((width - title_width) / 2, 0.0f));
  ImGui::TextUnformatted(title_text.c_str());

  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImRect frame(origin, ImVec2(origin.x + width, origin.y + height));
  // Space is claimed before the visibility test, so a plot scrolled out of view still takes up its
  // height and the items below it don't jump. The fitting and formatting are skipped for it.
  ImGui::ItemSize(frame.GetSize());
  if (!ImGui::ItemAdd(frame, 0)) return;
  const PlotBounds bounds = fit_plot_bounds(lines);

  std::array<std::string, TICKS> y_texts;
  float y_text_width = 0;
  for (int i = 0; i < TICKS; ++i) {
    // The texts are kept because they are needed twice: here for the width of the label column,
    // and later for drawing.
    y_texts[i] = labels.y(tick(bounds.y_min, bounds.y_max, i));
    y_text_width = std::max(y_text_width, ImGui::CalcTextSize(y_texts[i].c_str()).x);
  }
  // The plot area: y labels on the left, centred on their ticks (so half a line above
  // the top one and below the bottom one), x labels below that.
  const ImRect area(ImVec2(frame.Min.x + y_text_width + 2 * PAD, frame.Min.y + PAD + line_height / 2),
                    ImVec2(frame.Max.x - PAD, frame.Max.y - 1.5f * line_height - 2 * PAD));
  if (area.GetWidth() <= 0 || area.GetHeight() <= 0) return;
  // Screen point of (x, y): area.min.x + (x − x_min) / (x_max − x_min) · width, y up.
  const auto screen = [&](double x, double y) {
    // The fraction is worked out in double and narrowed afterwards, so large coordinates that lie
    // close together stay apart. With x from -10 to 0, x = -2.5 gives 0.75 of the width.
    return ImVec2(area.Min.x + static_cast<float>((x - bounds.x_min) / (bounds.x_max - bounds.x_min)) * area.GetWidth(),
                  area.Max.y - static_cast<float>((y - bounds.y_min) / (bounds.y_max - bounds.y_min)) * area.GetHeight());
  };

  ImDrawList& draw = *window.DrawList;
  const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
  const ImU32 grid = ImGui::GetColorU32(ImGuiCol_Text, 0.15f);
  draw.AddRectFilled(frame.Min, frame.Max, ImGui::GetColorU32(ImGuiCol_FrameBg), ImGui::GetStyle().FrameRounding);
  for (int i = 0; i < TICKS; ++i) {
    const float y = screen(bounds.x_min, tick(bounds.y_min, bounds.y_max, i)).y;
    draw.AddLine(ImVec2(area.Min.x, y), ImVec2(area.Max.x, y), grid);
    const float text_width = ImGui::CalcTextSize(y_texts[i].c_str()).x;
    draw.AddText(ImVec2(area.Min.x - PAD - text_width, y - line_height / 2), text, y_texts[i].c_str());

    const double x_value = tick(bounds.x_min, bounds.x_max, i);
    const float x = screen(x_value, bounds.y_min).x;
    draw.AddLine(ImVec2(x, area.Min.y), ImVec2(x, area.Max.y), grid);
    const std::string x_text = labels.x(x_value);
    const float x_text_width = ImGui::CalcTextSize(x_text.c_str()).x;
    // A label centred on the first or last tick could stick out by half its width, so it is pushed
    // back inside the frame.
    const float left = std::clamp(x - x_text_width / 2, frame.Min.x, frame.Max.x - x_text_width);
    draw.AddText(ImVec2(left, area.Max.y + line_height / 2 + PAD), text, x_text.c_str());
  }

  // Curves and legend are confined to the plot area; passing true also intersects it with the
  // window's current clip rectangle. It must be matched by the PopClipRect at the end.
  draw.PushClipRect(area.Min, area.Max, true);
  std::vector<ImVec2> points;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    points.clear();
    for (const PlotPoint& p : lines[i].points) points.push_back(screen(p.x, p.y));
    // The legend uses the same index rule, which keeps swatch and curve in step. Colours repeat
    // from the ninth line on.
    const ImU32 color = PALETTE[i % PALETTE.size()];
    // A polyline needs two points, so a lone sample is shown as a dot. A line without points draws
    // nothing here but keeps its legend row and its colour.
    if (points.size() == 1) draw.AddCircleFilled(points[0], 2.0f, color);
    if (points.size() > 1) draw.AddPolyline(points.data(), static_cast<int>(points.size()), color, 0, 1.5f);
  }
  // The legend: a swatch and the name of each line, one a row.
  ImVec2 at(area.Min.x + PAD, area.Min.y + PAD);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const float swatch = line_height * 0.6f;
    const float top = at.y + (line_height - swatch) / 2;
    draw.AddRectFilled(ImVec2(at.x, top), ImVec2(at.x + swatch, top + swatch), PALETTE[i % PALETTE.size()]);
    draw.AddText(ImVec2(at.x + swatch + PAD, at.y), text, lines[i].name.c_str());
    at.y += line_height;
  }
  draw.PopClipRect();
}

}  // namespace render_toolkit::ui
