#pragma once

#include "app_framework/ecs/world.hpp"
#include "app_framework/render/phase.hpp"
#include "basic_render/overrides.hpp"

namespace basic_render {

/// Registers the three multi-view draw functions on the override phase.
void register_batch_draw_functions(app_framework::ecs::World& render);

/// The multi-view draw function of a batched view in `mode`: Segmentation draws ids,
/// Depth draws with an empty group 3, the colour modes with the mesh's material. Faults
/// with "Draw function {} not found for {}" when it was not registered.
app_framework::render::DrawFunctionId get_batch_render_command(app_framework::ecs::World& render, CameraRenderMode mode);

}  // namespace basic_render
