#include "render_toolkit/driver/camera_input.hpp"

#include "app_framework/app/app.hpp"
#include "app_framework/camera/pan_orbit_camera.hpp"
#include "driver_params.hpp"

namespace render_toolkit::driver::camera_input {

namespace af = app_framework;

CameraInputGateParam::CameraInputGateParam(PrimaryWindows windows, PrimaryGuiContexts gui_contexts,
                                           const af::gui::GuiWantsInput* gui_wants, bool editor,
                                           ActiveViewportInput viewports, WindowCameras window_cameras)
    : windows_(std::move(windows)),
      gui_contexts_(std::move(gui_contexts)),
      gui_wants_(gui_wants),
      editor_(editor),
      viewports_(std::move(viewports)),
      window_cameras_(std::move(window_cameras)) {}

std::optional<af::ecs::Entity> CameraInputGateParam::resolve_input_camera(bool hovered) const {
  std::optional<std::optional<af::ecs::Entity>> found;
  for (const auto& [binding, is_hovered, is_owner] : viewports_.items()) {
    if (!(hovered ? is_hovered != nullptr : is_owner != nullptr)) continue;
    if (found) return std::nullopt;  // two viewports match: nobody gets the input
    found = binding.current_camera();
  }
  if (!found || !*found) return std::nullopt;
  // A despawned camera, or one that is not a window camera, gets nothing.
  return window_cameras_.contains(**found) ? *found : std::nullopt;
}

bool CameraInputGateParam::allows_keyboard() const {
  if (!single_gui_context()) return !editor_;
  if (!editor_ || resolve_input_camera(false)) return !gui_wants().wants_keyboard;
  return false;  // the editor runs but no viewport owns input
}

bool CameraInputGateParam::allows_pointer(bool hovered) const {
  const std::vector<std::tuple<const af::window::Window&>> windows = windows_.items();
  if (windows.size() != 1) return false;
  if (!cursor_inside(std::get<0>(windows.front()))) return false;
  if (!single_gui_context()) return !editor_;
  const af::gui::GuiWantsInput wants = gui_wants();
  if (!editor_) return hovered ? !wants.wants_pointer : !wants.pointer_over_area;
  const std::optional<af::ecs::Entity> hovered_camera = resolve_input_camera(true);
  const bool agreement = hovered ? hovered_camera.has_value()
                                 : hovered_camera.has_value() && resolve_input_camera(false) == hovered_camera;
  return agreement && (hovered ? !wants.wants_pointer : !wants.uses_pointer);
}

void CameraInputPlugin::build(af::app::App& app) {
  app.configure_set(af::app::PostUpdate, af::app::set(CameraInputSystemSet)
                                             .after(af::gui::GuiPassSet)
                                             .before(af::camera::PanOrbitCameraSystemSet));
}

}  // namespace render_toolkit::driver::camera_input
