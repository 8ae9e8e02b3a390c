#pragma once

// The three systems of a mouse drag, chained in this order, and what they share: the
// primary window, the system camera and the cursor ray.

#include <optional>
#include <tuple>

#include <Eigen/Geometry>

#include "app_framework/app/system_param.hpp"
#include "app_framework/gizmos/config.hpp"
#include "app_framework/gizmos/gizmo_buffer.hpp"
#include "app_framework/input/button_input.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/picking/mesh_picking.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/window/window.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarvenapp/physdrag/phys_drag.hpp"
#include "tarvensim/tarvensim.hpp"

namespace tarvenapp::physdrag {

using PrimaryWindows =
    app_framework::ecs::Query<app_framework::window::Window, app_framework::ecs::With<app_framework::window::PrimaryWindow>>;
using SystemCameras =
    app_framework::ecs::Query<std::tuple<app_framework::render::Camera, app_framework::render::Projection,
                                         app_framework::transform::GlobalTransform>,
                              app_framework::ecs::With<render_toolkit::spawn::camera::SystemCamera>>;

/// The cursor in the window's physical pixels while it lies inside the window:
/// 0 ≤ x < physical width and 0 ≤ y < physical height.
std::optional<Eigen::Vector2f> cursor_in_window(const app_framework::window::Window& window);

/// The ray from the camera, placed by `world_from_view`, through the cursor (physical
/// pixels of the camera's viewport in the window); none outside the viewport.
std::optional<app_framework::picking::Ray3d> cursor_ray(const app_framework::render::Camera& camera,
                                                        const app_framework::render::Projection& projection,
                                                        const Eigen::Affine3f& world_from_view,
                                                        const app_framework::window::Window& window,
                                                        const Eigen::Vector2f& cursor);

/// Starts a drag on Ctrl + left press over a body of world 0, and ends it when the left
/// button or Ctrl is let go (clearing world 0's drag data).
void desktop_drag_input_system(app_framework::app::Res<app_framework::input::ButtonInput<app_framework::input::MouseButton>> buttons,
                               app_framework::app::Res<app_framework::input::ButtonInput<app_framework::input::KeyCode>> keys,
                               app_framework::app::ResMut<PhysDragger> dragger,
                               app_framework::app::ResMut<DesktopDragState> state, PrimaryWindows windows,
                               SystemCameras cameras, app_framework::app::ResMut<tarvensim::TarvenSim> sim);

/// While dragging, sends the point under the cursor on the drag plane as the target.
void desktop_drag_update_system(app_framework::app::Res<DesktopDragState> state, PrimaryWindows windows,
                                SystemCameras cameras, app_framework::app::MessageWriter<DragTargetEvent> targets);

/// Takes the latest target, writes it into world 0's drag data every frame and draws
/// the grabbed point, the target and the line between them (the gizmo plug-in, which
/// the engine's standard group holds, gives the buffer).
void phys_drag_system(app_framework::app::MessageReader<DragTargetEvent> targets,
                      app_framework::app::ResMut<PhysDragger> dragger,
                      app_framework::app::ResMut<tarvensim::TarvenSim> sim,
                      app_framework::app::ResMut<app_framework::gizmos::Gizmos<app_framework::gizmos::DefaultGizmoConfigGroup>> gizmos,
                      std::optional<app_framework::app::Res<app_framework::gizmos::GizmoConfigStore>> configs);

}  // namespace tarvenapp::physdrag
