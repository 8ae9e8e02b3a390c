#pragma once

// The service's answer to the pending launch once the shell has spawned its scenes.

#include "app_framework/ecs/world.hpp"
#include "tarven_render/camera/camera_state_manager.hpp"
#include "tarvenapp/app/app_delegate.hpp"

namespace tarven_render::load_model {

inline constexpr const char* kNoPendingLoad = "No finished signal sender found in ModelsOnLoading";
inline constexpr const char* kReplyDropped = "LoadModelResponse receiver was dropped before scene spawned";

/// The camera mirror a launch starts with: no main scene camera; the system camera's
/// translation and the rotation of its normalised matrix axes (the origin and the
/// identity without a system camera), active; (0, i) active for each of the model's
/// `model_cameras` cameras.
camera::CameraStateManager initial_camera_state(app_framework::ecs::World& world, std::size_t model_cameras);

/// Takes the pending load (none: logs the error "No finished signal sender found in
/// ModelsOnLoading"), takes the spawn's DynamicTextureMap out of the world, enters each
/// of its textures that the client made an image for into the IdAssetMap, and replies
/// with the camera state and the texture table; a client that stopped waiting gets the
/// warning "LoadModelResponse receiver was dropped before scene spawned". A spawned
/// model without a cameras module faults with "missing cameras module".
void on_scene_spawned(tarvenapp::app::SceneSpawnedContext context);

}  // namespace tarven_render::load_model
