#pragma once

// The override pass's systems, in the order a frame runs them (overrides.hpp).

#include "app_framework/ecs/world.hpp"

namespace basic_render {

void extract_cameras(app_framework::ecs::World& render);
void extract_camera_phases(app_framework::ecs::World& render);
void init_pipeline(app_framework::ecs::World& render);
void check_views_need_specialization(app_framework::ecs::World& render);
void specialize_phase(app_framework::ecs::World& render);
void queue_phase(app_framework::ecs::World& render);
void prepare_override_3d_depth_textures(app_framework::ecs::World& render);
void override_pass(app_framework::ecs::World& render);

}  // namespace basic_render
