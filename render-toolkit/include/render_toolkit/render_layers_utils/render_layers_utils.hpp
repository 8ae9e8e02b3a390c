#pragma once

// Render layers per world. World w of n owns the block of `stride` layers w·s … w·s + s − 1,
// one per geometry group g (a mesh of group g in world w is on w·s + g); a second series of
// blocks follows, (n + w)·s + g, for shapes every world shares (height fields, infinite
// planes). A scene camera of world w sees its two blocks; the system camera sees every
// world's first block and world 0's second one, so it draws the shared shapes once.
// The stride is 8 everywhere.

#include <cstddef>
#include <cstdint>
#include <span>

#include "app_framework/ecs/world.hpp"
#include "app_framework/render/render_layers.hpp"

namespace render_toolkit::render_layers_utils {

/// {w·8 + g}.
app_framework::render::RenderLayers render_layers_for_mesh(std::size_t world, std::size_t group);

/// For each group g: w·s + g and w·s + g + n·s.
app_framework::render::RenderLayers calculate_scence_camera_render_layers(std::span<const std::size_t> groups,
                                                                           std::size_t world, std::size_t world_count,
                                                                           std::size_t stride);

/// For each group g: g and n·s + g (world 0), then k·s + g for k = 1 … n − 1. Empty with no
/// world or no group.
app_framework::render::RenderLayers calculate_system_camera_render_layers(std::span<const std::size_t> groups,
                                                                           std::size_t world_count, std::size_t stride);

/// The system camera's layers for the groups 0, 1, 2.
app_framework::render::RenderLayers default_system_render_layers(std::size_t world_count, std::size_t stride);

/// Rewrites the layers of every camera for the groups set in `mask` (bits 0 … s − 1; higher
/// ones are ignored) and n = the number of `SceneMeta` entities: the one system camera
/// with render layers (left alone when there are none or several) and every scene camera
/// with render layers, for its `WorldId`. Faults with "scence camera without world id" on
/// a scene camera without one.
void update_cameras_render_layers(app_framework::ecs::World& world, std::uint32_t mask, std::size_t stride);

}  // namespace render_toolkit::render_layers_utils
