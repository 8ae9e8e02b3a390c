/*
 * Carries flat lists of poses into the spawned scenes. Each command cuts its list into one block
 * per scene, turns the block back into poses and hands it to the tarvenapp sync functions with the
 * scene's entities. Blocks go out in scene order, so a list must be laid out in that same order.
 */
#include "tarven_render/transform/pose_commands.hpp"

#include <algorithm>

#include "scene_blocks.hpp"
#include "tarvenapp/update/sync_visuals.hpp"
#include "velkora_profiler/scope_cost.hpp"

namespace tarven_render::transform {

namespace {

using tarvenapp::scene::SceneVisualization;
using Poses = std::vector<tarvensim_hl::model::Pose>;

Poses poses_of(std::span<const PoseRecord> records) {
  Poses poses(records.size());
  std::ranges::transform(records, poses.begin(), pose_of);
  return poses;
}

}  // namespace

void UpdateLinkPoses::apply(app_framework::ecs::World& world) && {
  const velkora_profiler::ScopeCost scope(kUpdateTransformsScope);
  const tarvenapp::update::Transforms transforms(world, 0, world.change_tick());
  // With scenes of 3 and 2 links, records 0 to 2 go to the first scene and 3 to 4 to the second; a
  // list of 4 records moves the first scene only.
  for_each_scene_block(world, &SceneVisualization::links, std::span<const PoseRecord>(link_poses),
                       [&](std::span<const app_framework::ecs::Entity> links, std::span<const PoseRecord> block) {
                         tarvenapp::update::sync_link_visuals(links, transforms, poses_of(block));
                       });
}

void SyncSceneCameraPoseToVisual::apply(app_framework::ecs::World& world) && {
  const tarvenapp::update::Transforms transforms(world, 0, world.change_tick());
  for_each_scene_block(world, &SceneVisualization::cameras, std::span<const PoseRecord>(camera_poses),
                       [&](std::span<const app_framework::ecs::Entity> cameras, std::span<const PoseRecord> block) {
                         tarvenapp::update::sync_camera_pose_to_visual(cameras, transforms, poses_of(block));
                       });
}

}  // namespace tarven_render::transform
