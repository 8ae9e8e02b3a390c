#pragma once

// The per-frame systems of a running scene load (they run only while the task exists).

#include "app_framework/app/system_param.hpp"
#include "app_framework/asset/asset_server.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarvenapp/io/vsd/vsd_loading_task.hpp"

namespace tarvenapp::io::vsd {

/// Ends a task still waiting for its World when that World's load failed.
void check_vsd_load_failed(
    app_framework::app::MessageReader<app_framework::asset::AssetLoadFailedEvent<velkora_scene_descriptor::World>>
        failures,
    app_framework::app::ResMut<VsdLoadingTask> task);

/// Moves the task one status on: the World taken (and given to the delegate) and its
/// files requested; the files collected; the finished load handed to compilation or
/// announced as failed, and the task ended.
void on_vsd_world_loading(app_framework::ecs::World& world);

}  // namespace tarvenapp::io::vsd
