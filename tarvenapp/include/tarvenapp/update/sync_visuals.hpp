#pragma once

// Copies of simulated poses onto visual entities, each frame for the simulated worlds
// and on request of the render service for worlds whose poses come from its client.
// A pose replaces an entity's translation and rotation; its scale stays. Poses past
// the end of the entity list are ignored.

#include <span>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/transform/transform.hpp"
#include "tarvensim_hl/model/pose.hpp"

namespace tarvenapp::update {

using Transforms = app_framework::ecs::Query<app_framework::ecs::Mut<app_framework::transform::Transform>>;

/// Pose i onto link entity i; a link entity without a transform faults with
/// "invalid entity".
void sync_link_visuals(std::span<const app_framework::ecs::Entity> link_entities, const Transforms& transforms,
                       std::span<const tarvensim_hl::model::Pose> poses);

/// Pose i onto camera entity i; a camera entity without a transform is skipped with
/// the warning "Camera entity {} not found".
void sync_camera_pose_to_visual(std::span<const app_framework::ecs::Entity> camera_entities,
                                const Transforms& transforms, std::span<const tarvensim_hl::model::Pose> poses);

}  // namespace tarvenapp::update
