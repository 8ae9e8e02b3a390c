/*
 * Computes which render layers meshes and cameras use when several worlds share one renderer. A
 * world owns a block of `stride` layers, with its groups numbered inside the block. Beyond the
 * blocks of all worlds lies a second set, offset by world_count × stride. Cameras are given layers
 * from both sets, and update_cameras_render_layers reapplies them to existing cameras from a bit
 * mask of groups.
 */
#include "render_toolkit/render_layers_utils/render_layers_utils.hpp"

#include <vector>

#include "app_framework/ecs/query.hpp"
#include "render_toolkit/scene/scene_meta.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::render_layers_utils {

using app_framework::render::RenderLayers;

namespace {

RenderLayers with_all(RenderLayers layers, const std::vector<std::size_t>& numbers) {
  for (const std::size_t n : numbers) layers = layers.with(n);
  return layers;
}

}  // namespace

// World 2, group 1 is layer 17. The block size is fixed at 8 here, so camera layers line up with
// these meshes when their stride is 8 too, and group must stay below 8 or it runs into the next
// world.
RenderLayers render_layers_for_mesh(std::size_t world, std::size_t group) { return RenderLayers::layer(world * 8 + group); }

// Group 2 of world 1, with 4 worlds and a stride of 8, gives layers 10 and 42.
RenderLayers calculate_scence_camera_render_layers(std::span<const std::size_t> groups, std::size_t world,
                                                   std::size_t world_count, std::size_t stride) {
  std::vector<std::size_t> numbers;
  for (const std::size_t g : groups) {
    numbers.push_back(world * stride + g);
    numbers.push_back(world * stride + g + world_count * stride);
  }
  return with_all(RenderLayers::none(), numbers);
}

// Covers the first set for all worlds, but the second set for world 0 alone. Groups 0 and 1 with 2
// worlds and a stride of 8 give 0, 16, 1, 17, then 8 and 9.
RenderLayers calculate_system_camera_render_layers(std::span<const std::size_t> groups, std::size_t world_count,
                                                   std::size_t stride) {
  std::vector<std::size_t> numbers;
  // Without this return, zero worlds would still yield the groups' own layers.
  if (world_count == 0) return RenderLayers::none();
  for (const std::size_t g : groups) {
    numbers.push_back(g);
    numbers.push_back(world_count * stride + g);
  }
  // Starts at 1 because the loop above has already added world 0.
  for (std::size_t k = 1; k < world_count; ++k)
    for (const std::size_t g : groups) numbers.push_back(k * stride + g);
  return with_all(RenderLayers::none(), numbers);
}

RenderLayers default_system_render_layers(std::size_t world_count, std::size_t stride) {
  const std::size_t groups[] = {0, 1, 2};
  return calculate_system_camera_render_layers(groups, world_count, stride);
}

void update_cameras_render_layers(app_framework::ecs::World& world, std::uint32_t mask, std::size_t stride) {
  using namespace spawn::camera;
  std::vector<std::size_t> groups;
  // Mask 0b101 selects groups 0 and 2. The limit of 32 keeps the shift defined, and bits at or
  // above the stride are ignored.
  for (std::size_t i = 0; i < stride && i < 32; ++i)
    if (mask & (1u << i)) groups.push_back(i);
  using app_framework::ecs::Entity;
  using app_framework::ecs::With;
  // The number of worlds is the number of SceneMeta entities, so this should run again once scenes
  // are added or removed.
  const std::size_t world_count = app_framework::ecs::query<Entity, With<scene::SceneMeta>>(world).count();

  const auto system_cameras =
      app_framework::ecs::query<Entity, With<SystemCamera>, With<RenderLayers>>(world).entities();
  // With no system camera, or more than one, none of them is changed.
  if (system_cameras.size() == 1)
    world.insert(system_cameras.front(), calculate_system_camera_render_layers(groups, world_count, stride));

  for (const Entity camera : app_framework::ecs::query<Entity, With<SceneCamera>, With<RenderLayers>>(world).entities()) {
    // A scene camera needs its world's number to find its block, so a missing WorldId is a fault
    // rather than a skip.
    const auto* id = world.get<WorldId>(camera);
    if (!id) tarven_utils::fault("scence camera without world id");
    world.insert(camera, calculate_scence_camera_render_layers(groups, id->value, world_count, stride));
  }
}

}  // namespace render_toolkit::render_layers_utils
