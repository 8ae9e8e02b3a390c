/*
 * Writes poses onto entity transforms, pairing the two spans by index and stopping at the end of
 * the shorter one. The two functions differ in how they treat an entity that the transform query
 * does not find: for a link it is a fault, for a camera it is logged and passed over.
 */
#include "tarvenapp/update/sync_visuals.hpp"

#include <algorithm>
#include <cstddef>

#include "app_framework/ecs/mut.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvenapp::update {

namespace {

namespace ecs = app_framework::ecs;

/// Translation and rotation from the pose; the scale stays. Marks the transform changed.
void place(ecs::Mut<app_framework::transform::Transform> transform, const tarvensim_hl::model::Pose& pose) {
  transform->translation = pose.position;
  transform->rotation = pose.rotation;
}

}  // namespace

void sync_link_visuals(std::span<const ecs::Entity> link_entities, const Transforms& transforms,
                       std::span<const tarvensim_hl::model::Pose> poses) {
  const std::size_t count = std::min(link_entities.size(), poses.size());
  for (std::size_t i = 0; i < count; ++i) {
    auto item = transforms.get(link_entities[i]);
    if (!item) tarven_utils::fault("invalid entity");
    place(std::get<0>(*item), poses[i]);
  }
}

void sync_camera_pose_to_visual(std::span<const ecs::Entity> camera_entities, const Transforms& transforms,
                                std::span<const tarvensim_hl::model::Pose> poses) {
  // Without camera entities the count is 0, so the poses are ignored however many there are.
  const std::size_t count = std::min(camera_entities.size(), poses.size());
  for (std::size_t i = 0; i < count; ++i) {
    auto item = transforms.get(camera_entities[i]);
    if (!item) {
      TARVEN_LOG_WARN("tarvenapp::update", "Camera entity {} not found", ecs::to_string(camera_entities[i]));
      // The index still advances, so the other cameras keep their own poses: if entity 1 of 3 is
      // missing, entity 2 still gets pose 2.
      continue;
    }
    place(std::get<0>(*item), poses[i]);
  }
}

}  // namespace tarvenapp::update
