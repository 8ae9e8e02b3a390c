/*
 * Composes a local transform with the Transform of an entity and of each ancestor, following
 * ChildOf links up to the root. It reads the local transforms directly, so the result does not
 * wait for a propagated global one.
 */
#include "app_framework/transform/hierarchy.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"

namespace render_toolkit::spawn::camera {

using app_framework::transform::Transform;

std::expected<Transform, std::string> get_global_transform(const Transform& local, app_framework::ecs::Entity entity,
                                                          const app_framework::ecs::World& world) {
  Transform t = local;
  std::optional<app_framework::ecs::Entity> e = entity;
  while (e) {
    const Transform* parent = world.get<Transform>(*e);
    // Each entity on the way up needs a Transform, the starting one included; a single gap fails
    // the whole call.
    if (!parent) return std::unexpected(std::string("Parent transform not found"));
    // Scale applies first, then rotation, then translation. With a parent at (1,0,0), scale 2 and
    // no rotation, a point at (3,0,0) lands at (7,0,0).
    t.translation = parent->translation + parent->rotation * parent->scale.cwiseProduct(t.translation);
    t.rotation = parent->rotation * t.rotation;
    t.scale = parent->scale.cwiseProduct(t.scale);
    const auto* child_of = world.get<app_framework::transform::ChildOf>(*e);
    e = child_of ? std::optional(child_of->parent) : std::nullopt;
  }
  return t;
}

}  // namespace render_toolkit::spawn::camera
