#pragma once

#include "app_framework/ecs/world.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/render/phase.hpp"

namespace point_render {

/// The id of "draw_point_cloud" in the transparent phase's registry (render world).
struct PointCloudDrawFunction {
  app_framework::render::DrawFunctionId id = 0;
};

void init_default_point_cloud_pipeline(app_framework::ecs::World& render);
void queue_default_point_clouds(app_framework::ecs::World& render);
void draw_point_cloud(app_framework::ecs::World& render, app_framework::render::RenderPass& pass,
                      app_framework::ecs::Entity view, const app_framework::render::Transparent3dItem& item);

}  // namespace point_render
