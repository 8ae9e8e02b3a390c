/*
 * Finds the controller camera whose viewport holds the cursor and records it with its viewport and
 * window sizes, which pan_orbit_input then uses to scale drags.
 */
#include "app_framework/picking/window_viewport.hpp"
#include "pan_orbit_systems.hpp"

namespace app_framework::camera {

void active_viewport_data(app::ResMut<ActiveCameraData> active, app::Res<input::ButtonInput<input::MouseButton>> buttons,
                          ControllerCameras cameras, Windows windows) {
  if (active.read().manual) return;
  const bool dragging = !buttons->get_pressed().empty() && buttons->get_just_pressed().empty();
  if (dragging) return;
  // Starts empty, so a cursor over no controller viewport clears the record.
  ActiveCameraData found;
  cameras.for_each([&](ecs::Entity entity, const render::Camera& camera) {
    // The first match is kept, and the remaining cameras are passed over.
    if (found.entity || !camera.is_active) return;
    const std::optional<ecs::Entity> window_entity = picking::target_window(camera);
    if (!window_entity) return;
    const auto window = windows.get(*window_entity);
    if (!window) return;
    const window::Window& w = std::get<1>(*window);
    const std::optional<Eigen::Vector2f> cursor = picking::physical_cursor(w);
    const picking::ViewportRect rect = picking::window_viewport(camera, w);
    if (!cursor || !rect.contains(*cursor)) return;
    const float scale = w.resolution.scale_factor();
    found.entity = entity;
    // The rectangle is in physical pixels and the record in logical ones: 1600 wide at scale 2 is
    // stored as 800.
    found.viewport_size = rect.size / scale;
    found.window_size = Eigen::Vector2f(w.width(), w.height());
  });
  const ActiveCameraData& now = active.read();
  // Writes only on a difference, so an unchanged record is left untouched.
  if (now.entity != found.entity || now.viewport_size != found.viewport_size || now.window_size != found.window_size)
    *active = found;
}

}  // namespace app_framework::camera
