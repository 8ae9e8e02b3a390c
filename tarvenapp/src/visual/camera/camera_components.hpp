#pragma once

// The components scene cameras and the system camera share, queued on a spawned camera.

#include "app_framework/ecs/commands.hpp"
#include "tarvenapp/visual/camera/share_camera_setting.hpp"

namespace tarvenapp::visual::camera {

/// No multisampling, temporal anti-aliasing from a fresh history and the depth, normal,
/// motion-vector and deferred prepasses.
void insert_deferred_view(app_framework::ecs::EntityCommands& camera);

/// ACES tone mapping, ambient occlusion, order-independent transparency and global
/// illumination as the settings switch them on.
void insert_screen_space_effects(app_framework::ecs::EntityCommands& camera, const ShareCameraSetting& settings);

/// The scene's environment light, turned by U, when it has one.
void insert_environment_light(app_framework::ecs::EntityCommands& camera, const ShareCameraSetting& settings);

}  // namespace tarvenapp::visual::camera
