#pragma once

#include <functional>

#include "app_framework/ecs/world.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "basic_render/overrides.hpp"

namespace basic_render {

/// Draws one item of an override phase: its pipeline, the mesh pipeline's groups 0–2,
/// group 3 through `bind_group_3`, then the mesh. Draws nothing while the pipeline
/// compiles or something the mesh pipeline binds is missing.
void draw_override_item(app_framework::ecs::World& render, app_framework::render::RenderPass& pass,
                        app_framework::ecs::Entity view, const OverrideItem& item,
                        const std::function<void(app_framework::render::RenderPass&)>& bind_group_3);

}  // namespace basic_render
