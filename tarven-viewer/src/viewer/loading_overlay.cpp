/*
 * Holds a model back for a frame, then queues its spawn, and draws a full-screen spinner with two
 * lines of text meanwhile. The two systems share the `ViewerLoadingOverlay` resource: one consumes
 * its model and frame flag, the other only reads whether to draw. Hiding the overlay is left to
 * whoever set `overlay_shown`.
 */
#include "tarven_viewer/viewer/loading_overlay.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "tarvenapp/command/spawn_scene_from_model.hpp"

namespace tarven_viewer::viewer {

namespace af = app_framework;

namespace {

constexpr const char* kOverlayWindow = "##viewer_loading_overlay";
constexpr const char* kTitle = "Loading scene";
constexpr const char* kHint = "Switching scenes may take a few seconds in the browser.";
constexpr float kSpinnerSize = 28.0F;
constexpr float kSpinnerGap = 10.0F;
constexpr float kTextGap = 4.0F;

/// Three quarters of a circle of diameter `size` turning once a second, its centre
/// `size / 2` right of the cursor.
void spinner(float size) {
  // Read before the `Dummy`, which moves the cursor on. The `Dummy` reserves the square in the
  // layout, as shapes put on the draw list take up no space themselves.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size, size));
  const float thickness = size / 8;
  // The stroke is centred on the path, so the radius stays inside the square: size 28 gives
  // thickness 3.5 and radius 10.5, with the outer edge at 12.25 of the 14 available.
  const float radius = size / 2 - thickness;
  const ImVec2 centre(origin.x + size / 2, origin.y + size / 2);
  // The whole seconds are dropped while the time is still a double, so the angle stays precise in
  // long sessions. At 2.25 s the arc starts at a quarter turn.
  const float start = static_cast<float>(std::fmod(ImGui::GetTime(), 1.0)) * 2 * std::numbers::pi_v<float>;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->PathArcTo(centre, radius, start, start + 1.5F * std::numbers::pi_v<float>, 24);
  draw->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), ImDrawFlags_None, thickness);
}

/// Places the cursor so that an item `width` wide is centred in the window.
void centre_next(float width) { ImGui::SetCursorPosX(std::max(0.0F, (ImGui::GetWindowWidth() - width) / 2)); }

}  // namespace

void queue_pending_initial_scene(af::app::ResMut<ViewerLoadingOverlay> overlay, af::ecs::Commands commands,
                                 af::app::MessageWriter<af::window::RequestRedraw> redraw) {
  if (overlay.read().skip_frame) {
    overlay->skip_frame = false;
    if (overlay.read().pending_model) redraw.write({});
    return;
  }
  if (!overlay.read().pending_model) return;
  auto model = std::make_shared<tarvensim_core::model::Model>(std::move(*overlay->pending_model));
  // Moving out of the optional's value leaves the optional engaged; without the reset the next
  // frame would queue another spawn with a moved-from model.
  overlay->pending_model.reset();
  commands.queue(tarvenapp::command::SpawnSceneFromModel{std::nullopt, std::nullopt, std::move(model)});
}

void draw_loading_overlay(af::app::Res<ViewerLoadingOverlay> overlay,
                          std::optional<af::app::Res<tarvenapp::io::vsd::SceneLoadingState>> loading) {
  // A missing loading state counts as not loading, so then `overlay_shown` alone decides.
  const bool loading_now = loading && **loading == tarvenapp::io::vsd::SceneLoadingState::Loading;
  if (!overlay->overlay_shown && !loading_now) return;
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(screen->Pos);
  ImGui::SetNextWindowSize(screen->Size);
  ImGui::SetNextWindowBgAlpha(1.0F);
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav;
  if (ImGui::Begin(kOverlayWindow, nullptr, kFlags)) {
    // Over the editor's windows, which are drawn in the same frame.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    draw_loading_overlay_content();
  }
  // ImGui requires `End` even when `Begin` returned false.
  ImGui::End();
}

void draw_loading_overlay_content() {
  const float line = ImGui::GetTextLineHeight();
  // With a line height of 13 this is 28 + 10 + 13 + 4 + 13 = 68, so in a window 768 high the
  // content starts at 350.
  const float height = kSpinnerSize + kSpinnerGap + line + kTextGap + line;
  ImGui::SetCursorPosY(std::max(0.0F, (ImGui::GetWindowHeight() - height) / 2));
  // With the default item spacing ImGui would add its own gap after each item, and the content
  // would be taller than the height computed above.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  centre_next(kSpinnerSize);
  spinner(kSpinnerSize);
  ImGui::Dummy(ImVec2(0, kSpinnerGap));
  centre_next(ImGui::CalcTextSize(kTitle).x);
  ImGui::TextUnformatted(kTitle);
  ImGui::Dummy(ImVec2(0, kTextGap));
  centre_next(ImGui::CalcTextSize(kHint).x);
  ImGui::TextUnformatted(kHint);
  ImGui::PopStyleVar();
}

}  // namespace tarven_viewer::viewer
