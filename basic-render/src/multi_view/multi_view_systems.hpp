#pragma once

// The multi-view systems, in the order a frame runs them (multi_view.hpp).

#include "app_framework/ecs/world.hpp"

namespace basic_render {

void configure_batch_camera_render_graph(app_framework::ecs::World& main);
void extract_batch_cameras(app_framework::ecs::World& render);
/// Queue: ViewShadowReceivers of every batched view, from the batched meshes it sees.
void mark_batched_view_shadow_receivers(app_framework::ecs::World& render);
void prepare_batch_view_uniforms(app_framework::ecs::World& render);
void prepare_batch_mesh_uniforms(app_framework::ecs::World& render);
void prepare_batch_view_bindgroup(app_framework::ecs::World& render);
void prepare_batch_mesh_bindgroup(app_framework::ecs::World& render);

}  // namespace basic_render
