/*
 * Draws the camera settings window with ImGui and carries its edits back into the projection, the
 * navigation settings and the panel state. Rows edit plain copies first; pop_setting_panel then
 * compares and writes back what differs. The speed sliders raise a dirty flag that
 * set_camera_options uses to update the controller, while the mode and key speeds take effect
 * straight from the settings. The row helpers must run inside the open table, and the
 * outside-press test before the window ends.
 */
#include <imgui.h>

#include <variant>

#include "pan_orbit_systems.hpp"

namespace render_toolkit::driver::pan_orbit {

namespace af = app_framework;

namespace {

// Leaves the table in the second column, so the widget submitted next lands beside the text. The
// hover test refers to the last item, so it has to stay directly after the text.
void label(const char* text, const char* tooltip = nullptr) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(text);
  if (tooltip && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tooltip);
  ImGui::TableNextColumn();
}

void heading(const char* text) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(text);
  ImGui::Separator();
}

/// Field of view in degrees over the scene camera's range, and the two planes, each
/// bounded by the other (far at most 50).
void scene_rows(af::render::PerspectiveProjection& p, const SceneCameraSettings& limits) {
  heading("Scene");
  label("Field of View");
  // The projection stores radians: 0.7854 shows as 45.0°. Writing back only when the slider
  // reports a change keeps rounding in the two conversions from altering an untouched value.
  float degrees = p.fov * kDegreesPerRadian;
  if (ImGui::SliderFloat("##fov", &degrees, limits.min_fov, limits.max_fov, "%.1f\xC2\xB0"))
    p.fov = degrees * kRadiansPerDegree;
  label("Near");
  ImGui::SliderFloat("##near", &p.near, 0.0f, p.far);
  label("Far");
  ImGui::SliderFloat("##far", &p.far, p.near, 50.0f);
}

void navigation_rows(NavigateSettings& settings) {
  heading("Navigation");
  label("Mode");
  if (ImGui::Selectable("Orbit", settings.mode == NavigationMode::Orbit, 0, ImVec2(40, 0)))
    settings.mode = NavigationMode::Orbit;
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Orbit around focus");
  ImGui::SameLine();
  if (ImGui::Selectable("Fly", settings.mode == NavigationMode::Fly, 0, ImVec2(40, 0)))
    settings.mode = NavigationMode::Fly;
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Fly freely like FPS games");
  label("Orbit Speed");
  // Orbit and pan speeds are copied into the controller, hence the flag; the key speeds below are
  // read from the settings on each pan step and need none.
  if (ImGui::SliderFloat("##orbit_speed", &settings.orbit_speed, 0.0f, 5.0f)) settings.dirty = true;
  label("Pan Speed");
  if (ImGui::SliderFloat("##pan_speed", &settings.pan_speed, 0.0f, 5.0f)) settings.dirty = true;
  label("Key Move Speed", "Q/W/E/A/S/D speed");
  ImGui::SliderFloat("##key_move_speed", &settings.key_move_speed, 0.0f, 1.0f);
  label("Key Fast Move Speed", "Shift + Q/W/E/A/S/D speed");
  ImGui::SliderFloat("##key_fast_move_speed", &settings.key_fast_move_speed, 0.0f, 1.0f);
}

/// Whether a press this frame fell outside the panel window (edges belong to it); a
/// press without a known pointer position counts as outside.
bool pressed_outside(const MouseButtons& buttons) {
  // Reads the current window's rectangle, so it is valid only between Begin and End. With a window
  // at x = 100 and 300 wide, a press at 400 is inside and one at 401 outside.
  if (buttons->get_just_pressed().empty()) return false;
  if (!ImGui::IsMousePosValid()) return true;
  const ImVec2 p = ImGui::GetIO().MousePos, min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  return p.x < min.x || p.y < min.y || p.x > min.x + size.x || p.y > min.y + size.y;
}

}  // namespace

void pop_setting_panel(af::app::ResMut<CameraPanel> panel, af::app::ResMut<NavigateSettings> settings,
                       af::app::Res<SceneCameraSettings> limits,
                       af::ecs::Query<af::ecs::Entity, af::ecs::With<af::gui::PrimaryGuiContext>> gui_contexts,
                       af::ecs::Query<af::ecs::Mut<af::render::Projection>, af::ecs::With<af::camera::PanOrbitCamera>>
                           cameras,
                       PrimaryWindows windows, MouseButtons buttons) {
  if (gui_contexts.count() != 1) return;
  if (cameras.count() != 1) {
    *panel = CameraPanel{};
    return;
  }
  // The position is taken once and stored, so the window does not follow the pointer; without a
  // single primary window or a cursor it is (0, 0).
  if (!panel.read().pos) {
    Eigen::Vector2f anchor = Eigen::Vector2f::Zero();
    if (windows.count() == 1)
      if (const auto& cursor = std::get<0>(windows.single()).cursor_position) anchor = {cursor->x, cursor->y};
    panel->pos = anchor;
  }
  const Eigen::Vector2f anchor = *panel.read().pos;
  auto [projection] = cameras.single();
  // Set on each pass, which pins the window: a cursor at (300, 200) puts its corner at (300, 220).
  ImGui::SetNextWindowPos(ImVec2(anchor.x(), anchor.y() + 20));
  bool close = false;
  if (ImGui::Begin("Pan Orbit Camera Settings", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(20, 2));  // 40 × 4 between cells
    if (ImGui::BeginTable("camera_settings", 2, ImGuiTableFlags_RowBg)) {
      // An orthographic camera gets no scene rows, only the navigation ones.
      af::render::Projection edited = projection.read();
      if (auto* p = std::get_if<af::render::PerspectiveProjection>(&edited.kind)) {
        scene_rows(*p, *limits);
        const auto& old = std::get<af::render::PerspectiveProjection>(projection.read().kind);
        if (p->fov != old.fov || p->near != old.near || p->far != old.far) *projection = edited;
      }
      NavigateSettings edited_settings = settings.read();
      navigation_rows(edited_settings);
      settings.set_if_neq(edited_settings);
      ImGui::EndTable();
    }
    ImGui::PopStyleVar();
  }
  close = pressed_outside(buttons);
  // ImGui needs End even when Begin returns false, unlike EndTable, which is called only after
  // BeginTable succeeded.
  ImGui::End();
  if (close) *panel = CameraPanel{};
}

}  // namespace render_toolkit::driver::pan_orbit
