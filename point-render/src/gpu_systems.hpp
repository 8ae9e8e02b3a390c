#pragma once

#include "app_framework/ecs/world.hpp"

namespace point_render {

void extract_point_clouds(app_framework::ecs::World& render);
void init_point_cloud_layouts(app_framework::ecs::World& render);
void prepare_point_cloud_buffers(app_framework::ecs::World& render);

}  // namespace point_render
