#pragma once

// Fills in the camera of pending viewport bindings (`Free`, `Indexed`) each time a
// binding changes, so that a camera chosen before it exists is shown once it does.

#include <optional>
#include <tuple>

#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/query.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace tarvenapp::ui::camera {

using ChangedViewportBindings =
    app_framework::ecs::Query<std::tuple<app_framework::ecs::Entity, velkora_editor::viewport::ViewportCameraBinding>,
                              app_framework::ecs::Changed<velkora_editor::viewport::ViewportCameraBinding>>;
using SceneVisualizations = app_framework::ecs::Query<scene::SceneVisualization>;
using SystemCameras =
    app_framework::ecs::Query<app_framework::ecs::Entity, app_framework::ecs::With<render_toolkit::spawn::camera::SystemCamera>>;

/// For every viewport whose binding changed since the last run and resolves to a target
/// other than its `resolved` one: queues the same binding with `resolved` set to the
/// target. That insert is a change again, which the window camera sync picks up. No
/// worlds without `RenderWorld`.
void resolve_changed_viewport_camera_bindings(app_framework::ecs::Commands commands, ChangedViewportBindings changed,
                                              std::optional<app_framework::app::Res<tarvenapp::render::RenderWorld>> render_world,
                                              SceneVisualizations scenes, SystemCameras system_cameras);

}  // namespace tarvenapp::ui::camera
