#pragma once

// The system camera: the one free orbit camera of the application, named "Free". It
// looks at the world's centre from far enough for the whole world bound to fit its
// vertical field of view, D = R / tan(fovy / 2) + near, from the free camera's azimuth
// and elevation about the scene's up axis.

#include <optional>

#include "app_framework/asset/assets.hpp"
#include "app_framework/camera/pan_orbit_camera.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/render_layers.hpp"
#include "tarvensim/plugins/camera/camera_model.hpp"
#include "tarvenapp/visual/camera/share_camera_setting.hpp"

namespace tarvenapp::visual::camera {

/// The orbit controller the system camera starts with: its focus, radius, yaw and
/// pitch (targets equal), the reference axes, and the mouse settings of the viewer.
app_framework::camera::PanOrbitCamera system_orbit_controller(const tarvensim::plugins::camera::CameraModel& camera_model,
                                                              const ShareCameraSetting& settings);

/// Replaces the system camera: queues DespawnSystemCamera, then spawns the new one,
/// active from the start, on `render_layers`.
app_framework::ecs::Entity spawn_system_camera(app_framework::ecs::Commands& commands,
                                               app_framework::asset::Assets<app_framework::image::Image>& images,
                                               std::optional<app_framework::ecs::Entity> window,
                                               const tarvensim::plugins::camera::CameraModel& camera_model,
                                               const ShareCameraSetting& settings,
                                               app_framework::render::RenderLayers render_layers);

/// Despawns every entity that carries `SystemCamera`.
struct DespawnSystemCamera {
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

}  // namespace tarvenapp::visual::camera

TARVEN_TYPE_NAME(tarvenapp::visual::camera::DespawnSystemCamera, "tarvenapp::visual::camera::DespawnSystemCamera");
