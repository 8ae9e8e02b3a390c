#pragma once

// The lights of a spawned scene: each scene light becomes a child entity with its engine
// light (see spawn_light_children.hpp); tracking lights hang under the world root with a
// `Track` that the light-tracking systems move. Also the scene's ambient light and the
// marker of the application's head light.

#include <expected>
#include <map>
#include <string>
#include <vector>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/render/render_layers.hpp"
#include "app_framework/transform/transform.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_scene_descriptor/visuals/light.hpp"
#include "velkora_scene_descriptor/visuals/visual_settings.hpp"

namespace render_toolkit::spawn::light {

/// The head light the application shell keeps on its main camera.
struct CameraHeadLight {};

/// A light's transform in its parent: at `position`, turned by the shortest rotation
/// from (0, 0, −1) (a light shines along its local −Z) onto the unit `direction`.
/// Error "invalid direction: {}" when |direction| ≤ 1e-6.
std::expected<app_framework::transform::Transform, std::string> get_light_transform(
    const velkora_scene_descriptor::visuals::Light& light);

/// A scene light with the render layers it is drawn on.
struct LayeredLight {
  velkora_scene_descriptor::visuals::Light light;
  app_framework::render::RenderLayers layers;
};

/// Spawns the lights of one world. By the light's mode:
///   Fixed       a child of its body at its own transform L;
///   Track       a child of `root` at L taken into the world from the body's frame, with
///               a `Track` of the body keeping the position as offset in world axes;
///   TargetBody  the same, with a `Track` anchored at the body aiming at the named one.
/// Shadows when both `shadows` and the light's own flag are set. A light whose transform
/// cannot be made (invalid direction, unknown target body, a body without transform) is
/// logged and skipped; the others are spawned.
struct SpawnLightsCommand {
  std::map<app_framework::ecs::Entity, std::vector<LayeredLight>> lights_by_parent;
  std::map<std::string, app_framework::ecs::Entity> bodies_by_name;
  app_framework::ecs::Entity root;
  bool shadows = true;

  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

/// Queues the ambient light resource: the scene's colour (alpha 1) and brightness, not
/// affecting light-mapped meshes.
void update_ambient_light(app_framework::ecs::Commands& commands,
                          const velkora_scene_descriptor::visuals::AmbientLight& ambient);

}  // namespace render_toolkit::spawn::light

TARVEN_TYPE_NAME(render_toolkit::spawn::light::CameraHeadLight, "render_toolkit::spawn::light::CameraHeadLight");
TARVEN_TYPE_NAME(render_toolkit::spawn::light::SpawnLightsCommand, "render_toolkit::spawn::light::SpawnLightsCommand");
