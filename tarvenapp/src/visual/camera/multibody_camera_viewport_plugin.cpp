#include "tarvenapp/visual/camera/multibody_camera_viewport_plugin.hpp"

#include <optional>

#include "app_framework/app/app.hpp"
#include "app_framework/app/conditions.hpp"
#include "app_framework/gui/gui_plugin.hpp"
#include "render_toolkit/driver/camera_input.hpp"
#include "tarvenapp/ui/camera/sync_window_camera_outputs.hpp"
#include "velkora_editor/editor/editor.hpp"
#include "velkora_editor/viewport/viewport_rects.hpp"

namespace tarvenapp::visual::camera {

namespace af = app_framework;
using af::camera::ActiveCameraData;
using velkora_editor::viewport::ViewportCameraBinding;
using velkora_editor::viewport::ViewportFrame;

namespace {

/// The record for the single viewport that qualifies, or none.
std::optional<ActiveCameraData> input_camera(bool pressed, const ViewportInputs& viewports,
                                             const WindowCameraViews& cameras, const ViewportWindows& windows) {
  std::optional<std::tuple<af::ecs::Entity, const ViewportFrame*, const ViewportCameraBinding*>> candidate;
  for (const auto& [viewport, frame, binding, hovered, owner] : viewports.items()) {
    if (pressed ? owner == nullptr : hovered == nullptr) continue;
    if (candidate) return std::nullopt;  // two candidates: nobody drives a camera
    candidate.emplace(viewport, &frame, &binding);
  }
  if (!candidate) return std::nullopt;
  const auto& [viewport, frame, binding] = *candidate;

  const std::optional<af::ecs::Entity> camera = binding->current_camera();
  if (!camera) return std::nullopt;
  const auto shown = cameras.get(*camera);
  if (!shown) return std::nullopt;
  const auto& [engine_camera, window_camera] = *shown;
  if (!engine_camera.is_active || window_camera.owner != viewport) return std::nullopt;

  const auto window = windows.get(frame->window);
  if (!window) return std::nullopt;
  const af::window::WindowResolution& resolution = std::get<0>(*window).resolution;
  std::optional<af::render::Viewport> physical = frame->logical_to_physical(resolution);
  if (!physical) return std::nullopt;
  if (frame->lock_aspect_ratio)
    physical = velkora_editor::viewport::fit_camera_viewport_aspect(*physical, window_camera.aspect_ratio());

  const float scale = resolution.scale_factor();
  ActiveCameraData record;
  record.entity = *camera;
  record.viewport_size =
      Eigen::Vector2f(static_cast<float>(physical->width), static_cast<float>(physical->height)) / scale;
  record.window_size = Eigen::Vector2f(resolution.width(), resolution.height());
  return record;
}

}  // namespace

void sync_camera_input(af::app::ResMut<ActiveCameraData> active,
                       af::app::Res<af::input::ButtonInput<af::input::MouseButton>> buttons, ViewportInputs viewports,
                       WindowCameraViews cameras, ViewportWindows windows) {
  const bool pressed = !buttons->get_pressed().empty();
  ActiveCameraData record = input_camera(pressed, viewports, cameras, windows).value_or(ActiveCameraData{});
  record.manual = true;
  // Written only when it changes, so that readers see a change only when there is one.
  const ActiveCameraData& now = active.read();
  if (now.entity != record.entity || now.viewport_size != record.viewport_size ||
      now.window_size != record.window_size || !now.manual)
    *active = std::move(record);
}

void MultibodyCameraViewportPlugin::build(af::app::App& app) {
  // Window cameras are bound to the viewports the GUI pass laid out, then the input is
  // routed to the one the user works in. Without the editor there are no viewports: the
  // main-camera switch shows window cameras over the whole window instead.
  // The controller reads the record in its own set, which the orbit input precedes;
  // ordered against it as well so that the record is filled first without the driver.
  app.add_systems(af::app::PostUpdate,
                  af::app::chain(af::app::system("sync_window_camera_outputs", &ui::camera::sync_window_camera_outputs)
                                     .after(af::gui::GuiPassSet)
                                     .run_if(af::app::resource_exists<velkora_editor::editor::Editor>()),
                                 af::app::system("sync_camera_input", &sync_camera_input)
                                     .after(af::gui::GuiPassSet)
                                     .before(render_toolkit::driver::camera_input::CameraInputSystemSet)
                                     .before(af::camera::PanOrbitCameraSystemSet)));
  app.init_resource<ActiveCameraData>();
}

}  // namespace tarvenapp::visual::camera
