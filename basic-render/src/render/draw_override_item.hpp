#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "app_framework/ecs/world.hpp"
#include "app_framework/mesh/render_mesh.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "basic_render/overrides.hpp"

namespace basic_render {

/// The ids the override phase's draw commands were registered under (render world).
struct OverrideDrawCommands {
  std::optional<app_framework::render::DrawFunctionId> depth;
  std::optional<app_framework::render::DrawFunctionId> segmentation;
  /// The multi-view variants of batched views: material, segmentation, empty group 3.
  std::optional<app_framework::render::DrawFunctionId> batch_material;
  std::optional<app_framework::render::DrawFunctionId> batch_segmentation;
  std::optional<app_framework::render::DrawFunctionId> batch_empty;
};

/// The id of the draw command `name` registered as `member`; faults with "Draw function
/// {} not found for {}" when it was not.
app_framework::render::DrawFunctionId registered_draw_function(
    app_framework::ecs::World& render, std::optional<app_framework::render::DrawFunctionId> OverrideDrawCommands::*member,
    std::string_view name);

/// Counts an item skipped while something it draws with is being prepared.
void count_waiting(app_framework::ecs::World& render);

/// Draws the mesh of an item once its groups are bound (the mesh, the slab allocator).
using DrawOverrideMesh = std::function<void(app_framework::render::RenderPass&, const app_framework::mesh::RenderMesh&,
                                            const app_framework::mesh::MeshAllocator&)>;

/// Draws one item of an override phase: its pipeline, the mesh pipeline's groups 0–2,
/// group 3 through `bind_group_3`, then the mesh through `draw` (one draw when unset).
/// Draws nothing while the pipeline compiles or something the mesh pipeline binds is
/// missing.
void draw_override_item(app_framework::ecs::World& render, app_framework::render::RenderPass& pass,
                        app_framework::ecs::Entity view, const OverrideItem& item,
                        const std::function<void(app_framework::render::RenderPass&)>& bind_group_3,
                        const DrawOverrideMesh& draw = {});

}  // namespace basic_render
