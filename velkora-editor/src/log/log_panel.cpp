/*
 * Draws the log panel: a toolbar with pause switch, level choice, clear button and text filter,
 * above a scrolling list of rows. Each draw first moves waiting records from the shared queue into
 * LogPanelState, then shows the entries that its visible list points to. Toolbar changes rebuild
 * that list through refresh. The state is a world resource, so all log panels in one world share
 * filter, level and entries. Text layouts are cached in the entries and rebuilt when their key
 * changes.
 */
#include "velkora_editor/log/log_panel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app_framework/ecs/named_resource.hpp"
#include "log_panel_galley.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"
#include "velkora_editor/inspector/toggle_switch.hpp"
#include "velkora_editor/style/editor_fonts.hpp"
#include "velkora_editor/style/editor_style.hpp"
#include "velkora_editor/style/glyph_text.hpp"
#include "velkora_editor/style/imgui_style.hpp"

namespace velkora_editor::log {
namespace {

using tarven_log::Level;

// Order of the combo box entries, from most to least severe.
constexpr std::array<Level, 5> LEVELS_LISTED{Level::Error, Level::Warn, Level::Info, Level::Debug, Level::Trace};

const char* level_variant_name(Level level) {
  switch (level) {
    case Level::Trace: return "Trace";
    case Level::Debug: return "Debug";
    case Level::Info: return "Info";
    case Level::Warn: return "Warn";
    case Level::Error: return "Error";
  }
  // Reached only for a value outside the enumerators, since the switch handles each listed level.
  return "?";
}

ImU32 level_color(const style::EditorStyle& style, Level level) {
  switch (level) {
    case Level::Error: return style::to_imgui_u32(style.log_error_color);
    case Level::Warn: return style::to_imgui_u32(style.log_warn_color);
    case Level::Info: return style::to_imgui_u32(style.log_info_color);
    case Level::Debug: return style::to_imgui_u32(style.log_debug_color);
    case Level::Trace: return style::to_imgui_u32(style.log_trace_color);
  }
  return style::to_imgui_u32(style.log_info_color);
}

void vertical_separator() {
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
}

/// A single-line text field over `text`; whether it changed.
bool text_field(const char* id, std::string& text) {
  // ImGui calls this when the edited text changes length. The resize may move the string's
  // storage, so Buf has to be pointed at the new address.
  const auto resize = [](ImGuiInputTextCallbackData* data) {
    if (data->EventFlag != ImGuiInputTextFlags_CallbackResize) return 0;
    auto& target = *static_cast<std::string*>(data->UserData);
    target.resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = target.data();
    return 0;
  };
  // The size passed is capacity plus one because the string's storage also has room for the
  // terminating null.
  return ImGui::InputText(id, text.data(), text.capacity() + 1, ImGuiInputTextFlags_CallbackResize, resize, &text);
}

void draw_toolbar(LogPanelState& state) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Error Pause");
  ImGui::SameLine();
  inspector::toggle_switch::toggle_ui("error_pause", state.error_pause);
  vertical_separator();
  const std::string closed = fmt::format("Level({})", level_variant_name(state.min_level));
  // Fits the box to its current label and leaves two frame heights over for the arrow and padding.
  ImGui::SetNextItemWidth(ImGui::CalcTextSize(closed.c_str()).x + ImGui::GetFrameHeight() * 2);
  if (ImGui::BeginCombo("##min_level", closed.c_str())) {
    for (const Level level : LEVELS_LISTED) {
      // Picking the level already in force does nothing, which spares a pass over all the entries.
      if (ImGui::Selectable(std::string(tarven_log::level_text(level)).c_str(), level == state.min_level) &&
          level != state.min_level) {
        state.min_level = level;
        state.refresh();
      }
    }
    ImGui::EndCombo();
  }
  vertical_separator();
  if (ImGui::Button("Clear")) state.clear();
  ImGui::SameLine();
  ImGui::BeginGroup();
  ImGui::TextUnformatted(style::glyph_text("🔍").c_str());
  ImGui::SameLine();
  // ImGui gives zero and negative widths a special meaning, so a full row still asks for one
  // pixel.
  ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x, 1.0f));
  if (text_field("##filter", state.filter)) state.refresh();
  ImGui::EndGroup();
}

// Draws the level and the message side by side, laying each out again only if its cached key no
// longer matches. The level comes first because its width decides how much room the message has.
void draw_row(PanelLogEntry& entry, const style::EditorStyle& style, const ImFont& monospace) {
  ImFont& body = *ImGui::GetFont();
  const float font_size = ImGui::GetFontSize();
  const ImU32 color = level_color(style, entry.record.level);

  const PanelLevelGalleyKey level_key{font_size, color};
  if (!entry.galleys.level || entry.galleys.level->key != level_key) {
    entry.galleys.level = {level_key, layout_panel_galley(entry.level_text, monospace, font_size, INFINITY)};
  }
  const float available = ImGui::GetContentRegionAvail().x;
  // With 400 available, a level 50 wide and a spacing of 8, the message wraps at 342. A panel too
  // narrow for both gives 0, not a negative width.
  const float wrap_width =
      std::isfinite(available)
          ? std::max(available - entry.galleys.level->galley->size.x - ImGui::GetStyle().ItemSpacing.x, 0.0f)
          : INFINITY;
  // Holds what the cached layout was made for; resizing the panel changes wrap_width and so forces
  // a new layout.
  const PanelGalleyKey message_key{wrap_width, &body, font_size, ImGui::GetColorU32(ImGuiCol_Text)};
  if (!entry.galleys.message || entry.galleys.message->key != message_key) {
    entry.galleys.message = {message_key, layout_panel_galley(entry.display_text, body, font_size, wrap_width)};
  }

  ImGui::BeginGroup();
  show_panel_galley(entry.level_text, *entry.galleys.level->galley, monospace, font_size, color);
  ImGui::SameLine();
  show_panel_galley(entry.display_text, *entry.galleys.message->galley, body, font_size, message_key.color);
  ImGui::EndGroup();
}

}  // namespace

void LogPanel::on_register(app_framework::app::App& app) const {
  add_panel::register_add_panel<LogPanel>(app, "Log", false);
  // State that is already in the world is kept, along with its entries and filter.
  if (!app.world().contains_resource<LogPanelState>()) app.world().insert_resource(LogPanelState{});
}

void LogPanel::draw_raw(view::ViewDrawContext& ctx) const {
  const style::EditorStyle& style = app_framework::ecs::named_resource<style::EditorStyle>(ctx.world);
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 available = ImGui::GetContentRegionAvail();
  ImGui::GetWindowDrawList()->AddRectFilled(min, ImVec2(min.x + available.x, min.y + available.y),
                                            ImGui::GetColorU32(ImGuiCol_ChildBg));
  // Rounds to whole pixels and limits the result to -128 to 127, so a padding of 7.6 becomes 8.
  const float padding = std::clamp(std::round(style.panel_padding), -128.0f, 127.0f);
  // Pushed before BeginChild, which reads the padding as the child window opens. A child without a
  // border ignores it unless AlwaysUseWindowPadding is set.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding, padding));
  // The view id keeps the widget ids of two open log panels apart.
  ImGui::PushID(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(ctx.view_id.get())));
  if (ImGui::BeginChild("log_frame", available, false, ImGuiWindowFlags_AlwaysUseWindowPadding |
                                                           ImGuiWindowFlags_NoScrollbar |
                                                           ImGuiWindowFlags_NoScrollWithMouse)) {
    draw(ctx);
  }
  // ImGui requires EndChild even when BeginChild returned false; the two pops then undo the pushes
  // in reverse order.
  ImGui::EndChild();
  ImGui::PopID();
  ImGui::PopStyleVar();
}

void LogPanel::draw(view::ViewDrawContext& ctx) const {
  const style::EditorStyle& style = app_framework::ecs::named_resource<style::EditorStyle>(ctx.world);
  AppLogResource& resource = app_framework::ecs::named_resource<AppLogResource>(ctx.world);
  LogPanelState& state = app_framework::ecs::named_resource<LogPanelState>(ctx.world);
  // Runs only when the panel is really drawn; until then records wait in the queue.
  state.drain(*resource.queue);

  draw_toolbar(state);
  ImGui::Separator();
  const auto* fonts = ctx.world.get_resource<style::EditorFonts>();
  // Falls back to the current font when the resource or its monospace font is absent.
  const ImFont& monospace = fonts != nullptr && fonts->monospace != nullptr ? *fonts->monospace : *ImGui::GetFont();
  if (ImGui::BeginChild("log_rows", ImVec2(0, 0), false)) {
    // Follows new rows while scrolled to the end.
    const bool at_end = ImGui::GetScrollY() >= ImGui::GetScrollMaxY();
    for (std::size_t i = 0; i < state.visible.size(); ++i) draw_row(state.entries[state.visible[i]], style, monospace);
    // Uses the position read before the rows were added; a user who has scrolled up is left in
    // place.
    if (at_end) ImGui::SetScrollHereY(1.0f);
  }
  ImGui::EndChild();
}

}  // namespace velkora_editor::log
