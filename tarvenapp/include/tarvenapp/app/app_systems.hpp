#pragma once

// The systems and observers `TarvenApp::run` adds: the start-up work and the calls of
// the delegate's slots, each with `AppDelegateRes` taken out of the world for the call.

#include "app_framework/app/app.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/pbr/lights.hpp"

namespace tarvenapp::app {

/// Start-up: takes `SetupScene` out of the world ("setup scene not found" when absent)
/// and, with `gui_camera`, spawns the GUI camera: a camera without `Camera3d`, drawn
/// after every other camera (largest order, no clear), seeing no render layer, holding
/// the primary GUI context.
void setup(app_framework::ecs::World& world);
/// Post-start-up: the delegate's `setup`.
void post_setup(app_framework::ecs::World& world);
/// Update: the delegate's `on_update`.
void on_update(app_framework::ecs::World& world);
/// Start-up: lights are clustered on the CPU.
void disable_gpu_clustering(app_framework::app::ResMut<app_framework::pbr::GlobalClusterSettings> settings);

/// Adds the observers of `SceneSpawnedEvent` and `PanicEvent` that call the delegate's
/// `on_scene_spawned` and `on_panic`, and the four systems above.
void add_app_systems(app_framework::app::App& app);

}  // namespace tarvenapp::app
