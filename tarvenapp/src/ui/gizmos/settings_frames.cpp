/*
 * Draws the camera frustum, collider, joint and site rows, each function editing the shared
 * settings in place through the handle it is given. Rows that depend on a switch are tested after
 * that switch is drawn, so they show or hide in the same frame.
 */
#include "rows.hpp"
#include "tarvenapp/ui/gizmos/gizmo_frames.hpp"

namespace tarvenapp::ui::gizmos {

void camera_frustum_frame(SettingsHandle& settings) {
  tarvenapp::gizmos::GizmosSettings& s = settings.get_mut();
  toggle_row("Camera Frustums", "Show camera field", s.draw_camera_frustum);
  color_button("##camera_frustum_color", s.frustum_color);
  // Hiding the slider leaves the stored scale alone, and it returns with the same value.
  if (!s.draw_camera_frustum) return;
  row_label("Frustum Scale");
  ImGui::SliderFloat("##frustum_scale", &s.frustum_depth_percent, 0.1f, 5.0f);
}

void collider_frame(SettingsHandle& settings) {
  tarvenapp::gizmos::GizmosSettings& s = settings.get_mut();
  toggle_row("Dynamic Collider", nullptr, s.draw_collider);
  color_button("##dynamic_collider_color", s.collider_color);
  toggle_row("Static Collider", nullptr, s.draw_static_collider);
  color_button("##static_collider_color", s.static_collider_color);
  // One hull switch serves both collider kinds, so either of them being on is enough to show it.
  if (s.draw_collider || s.draw_static_collider) toggle_row("ConvexHull", nullptr, s.draw_convex_collider);
}

void joint_frame(SettingsHandle& settings) {
  tarvenapp::gizmos::GizmosSettings& s = settings.get_mut();
  toggle_row("Joint", nullptr, s.draw_joint);
  color_button("##joint_color", s.joint_color);
  // Unlike the frustum scale, the size stays editable while joints are not drawn.
  row_label("Joint Size");
  ImGui::SliderFloat("##joint_size", &s.joint_size, 0.001f, 2.0f);
}

void site_frame(SettingsHandle& settings) { toggle_row("Site", "Draw sites", settings.get_mut().draw_site); }

}  // namespace tarvenapp::ui::gizmos
