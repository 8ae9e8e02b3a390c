#pragma once

// Which camera a viewport's pending binding stands for. `Free` waits for the application's
// free camera, `Indexed` for camera `camera_index` of scene `scene_index`; `Unbound` and
// `Direct` are never pending.

#include <functional>
#include <optional>
#include <span>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace tarvenapp::ui::camera {

/// The scene of a world entity; null when the entity is not alive or shows no scene.
using SceneLookup = std::function<const scene::SceneVisualization*(app_framework::ecs::Entity)>;

/// The free camera among the entities carrying `SystemCamera`: the only one; none when
/// there are none or several.
std::optional<app_framework::ecs::Entity> free_camera(std::span<const app_framework::ecs::Entity> system_cameras);

/// The free camera of `world`.
std::optional<app_framework::ecs::Entity> free_camera(const app_framework::ecs::World& world);

/// The target of a pending binding: the free camera for `Free`; for `Indexed` the
/// `camera_index`-th camera of the scene of the `scene_index`-th world; none when that is
/// missing or out of range, and for `Unbound` and `Direct`.
std::optional<app_framework::ecs::Entity> resolve_binding_target(
    const velkora_editor::viewport::ViewportCameraBinding& binding, std::optional<app_framework::ecs::Entity> free,
    std::span<const app_framework::ecs::Entity> worlds, const SceneLookup& scenes);

/// `binding` with its `resolved` set to `target`, other fields kept; `Unbound` and
/// `Direct` unchanged.
velkora_editor::viewport::ViewportCameraBinding with_resolved(velkora_editor::viewport::ViewportCameraBinding binding,
                                                              app_framework::ecs::Entity target);

}  // namespace tarvenapp::ui::camera
