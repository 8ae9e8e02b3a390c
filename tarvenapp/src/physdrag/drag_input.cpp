#include "drag_systems.hpp"

#include <utility>

#include "app_framework/picking/window_viewport.hpp"
#include "tarvenapp/physdrag/drag_plane.hpp"
#include "tarvensim/plugins/pickdrag/pick_drager.hpp"

namespace tarvenapp::physdrag {

namespace af = app_framework;
using tarvensim::plugins::pickdrag::PickDrager;

namespace {

bool ctrl_held(const af::input::ButtonInput<af::input::KeyCode>& keys) {
  return keys.pressed(af::input::KeyCode::ControlLeft) || keys.pressed(af::input::KeyCode::ControlRight);
}

/// Picks world 0 along the cursor ray of the one system camera, the ray `length` long;
/// the world hit point and the camera's transform at that moment.
std::optional<std::pair<Eigen::Vector3f, af::transform::GlobalTransform>> pick_under_cursor(
    const SystemCameras& cameras, const af::window::Window& window, const Eigen::Vector2f& cursor, float length,
    tarvensim::TarvenSim& sim) {
  if (cameras.count() != 1) return std::nullopt;
  const auto [camera, projection, global] = cameras.single();
  const std::optional<af::picking::Ray3d> ray = cursor_ray(camera, projection, global.affine, window, cursor);
  if (!ray || !sim.model || sim.instances.instances.empty()) return std::nullopt;
  tarvensim_core::data::InstanceState& world = sim.instances.instances[0].state;
  // The simulator's pick casts without an end, so a hit beyond the ray's length is
  // undone here: world 0's drag data goes back to what it was.
  const PickDrager* held = world.try_get<PickDrager>();
  const bool had_data = held != nullptr;
  const PickDrager before = had_data ? *held : PickDrager{};
  // The ray's direction is of unit length already.
  const std::optional<Eigen::Vector3f> hit = PickDrager::pick(*sim.model, world, {ray->origin, ray->direction});
  if (!hit) return std::nullopt;
  if ((*hit - ray->origin).norm() > length) {
    if (had_data) *world.try_get_mut<PickDrager>() = before;
    else world.remove<PickDrager>();
    return std::nullopt;
  }
  return std::pair{*hit, global};
}

/// Ends world 0's drag, when it has drag data: the simulator stops pulling.
void release_world_0(tarvensim::TarvenSim& sim) {
  if (sim.instances.instances.empty()) return;
  if (auto* drag = sim.instances.instances[0].state.try_get_mut<PickDrager>()) {
    drag->link.reset();
    drag->target = Eigen::Vector3f::Zero();
  }
}

}  // namespace

std::optional<Eigen::Vector2f> cursor_in_window(const af::window::Window& window) {
  const std::optional<Eigen::Vector2f> cursor = af::picking::physical_cursor(window);
  if (!cursor) return std::nullopt;
  const bool inside = cursor->x() >= 0.0f && cursor->y() >= 0.0f &&
                      cursor->x() < static_cast<float>(window.resolution.physical_width) &&
                      cursor->y() < static_cast<float>(window.resolution.physical_height);
  return inside ? cursor : std::nullopt;
}

std::optional<af::picking::Ray3d> cursor_ray(const af::render::Camera& camera, const af::render::Projection& projection,
                                             const Eigen::Affine3f& world_from_view, const af::window::Window& window,
                                             const Eigen::Vector2f& cursor) {
  return af::picking::viewport_ray(projection, world_from_view, af::picking::window_viewport(camera, window), cursor);
}

void desktop_drag_input_system(af::app::Res<af::input::ButtonInput<af::input::MouseButton>> buttons,
                               af::app::Res<af::input::ButtonInput<af::input::KeyCode>> keys,
                               af::app::ResMut<PhysDragger> dragger, af::app::ResMut<DesktopDragState> state,
                               PrimaryWindows windows, SystemCameras cameras, af::app::ResMut<tarvensim::TarvenSim> sim) {
  if (windows.count() != 1) return;
  const auto [window] = windows.single();
  const bool ctrl = ctrl_held(*keys);
  // A press or a release while the cursor is outside the window is not seen.
  const std::optional<Eigen::Vector2f> cursor = cursor_in_window(window);
  if (!cursor) return;

  if (ctrl && buttons->just_pressed(af::input::MouseButton::Left)) {
    if (const auto picked = pick_under_cursor(cameras, window, *cursor, dragger.read().max_pick_distance, *sim))
      *state = DesktopDragState{picked->second, picked->first, true};
  }
  if (!state.read().dragging) return;
  if (buttons->just_released(af::input::MouseButton::Left) || !ctrl) {
    state->dragging = false;
    dragger->target.reset();
    release_world_0(*sim);
  }
}

void desktop_drag_update_system(af::app::Res<DesktopDragState> state, PrimaryWindows windows, SystemCameras cameras,
                                af::app::MessageWriter<DragTargetEvent> targets) {
  if (!state->dragging || windows.count() != 1 || cameras.count() != 1) return;
  const auto [window] = windows.single();
  const std::optional<Eigen::Vector2f> cursor = cursor_in_window(window);
  if (!cursor) return;
  // The ray leaves from the camera as it stood when the drag began, so orbiting the
  // camera meanwhile neither tilts the plane nor moves the target.
  const auto [camera, projection, global] = cameras.single();
  const Eigen::Affine3f& start = state->camera_transform.affine;
  const std::optional<af::picking::Ray3d> ray = cursor_ray(camera, projection, start, window, *cursor);
  if (!ray) return;
  const Eigen::Vector3f normal = start.linear().col(2).normalized();
  if (const std::optional<Eigen::Vector3f> target = drag_plane_target(*ray, state->anchor, normal))
    targets.write(DragTargetEvent{*target});
}

}  // namespace tarvenapp::physdrag
