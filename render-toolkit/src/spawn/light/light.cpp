/*
 * Turns scene light descriptions into light entities when the spawn command is applied. Each light
 * is first placed: a fixed one becomes a child of its body, while a tracking one goes under the
 * command's root with its global transform and a Track that tells what to follow. The result is
 * packed with colour, shadow and layer data for spawn_light_children. A light that cannot be
 * placed is logged and left out, and the others still spawn.
 */
#include "render_toolkit/spawn/light/light.hpp"

#include <Eigen/Geometry>
#include <fmt/format.h>

#include "app_framework/pbr/lights.hpp"
#include "app_framework/transform/rotation_between.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "render_toolkit/spawn/light/spawn_light_children.hpp"
#include "tarven_log/log.hpp"

namespace render_toolkit::spawn::light {

namespace vsd = velkora_scene_descriptor::visuals;
using namespace app_framework;

namespace {

constexpr std::string_view log_target = "render_toolkit::spawn::light";

/// Where the light goes: its parent entity, its transform there and its track.
struct Placement {
  ecs::Entity parent;
  transform::Transform transform;
  std::optional<camera::Track> track;
};

std::expected<Placement, std::string> place(const SpawnLightsCommand& command, const ecs::World& world,
                                            ecs::Entity body, const vsd::Light& light) {
  // An invalid direction is reported for fixed and tracking lights alike, before the mode is
  // looked at.
  auto local = get_light_transform(light);
  if (!local) return std::unexpected(local.error());
  const auto& mode = static_cast<const vsd::TrackMode::variant&>(light.mode);
  if (std::holds_alternative<vsd::TrackFixed>(mode)) return Placement{body, *local, std::nullopt};

  // The default is to follow the light's own body with no anchor. For a light aimed at another
  // body, that body becomes the target and the light's own body the anchor.
  camera::Track track{.anchor = std::nullopt, .target = body, .offset = light.position};
  if (const auto* target = std::get_if<vsd::TrackTargetBody>(&mode)) {
    const auto found = command.bodies_by_name.find(target->value);
    if (found == command.bodies_by_name.end()) return std::unexpected(fmt::format("Target body not found: {}", target->value));
    track.anchor = body;
    track.target = found->second;
  }
  auto global = camera::get_global_transform(*local, body, world);
  if (!global) return std::unexpected(global.error());
  // The parent is now the root and not the body, so the body's pose has to be folded into the
  // transform here; the plain local one would put the light in the wrong place.
  return Placement{command.root, *global, track};
}

}  // namespace

std::expected<transform::Transform, std::string> get_light_transform(const vsd::Light& light) {
  const Eigen::Vector3f d = light.direction;
  // Written as a negated comparison so that a NaN direction, for which each comparison is false,
  // is refused together with a zero or tiny one.
  if (!(d.norm() > 1e-6f))
    return std::unexpected(fmt::format("invalid direction: [{}, {}, {}]", d.x(), d.y(), d.z()));
  transform::Transform out;
  out.translation = light.position;
  // Lights shine along their local -Z axis, so the rotation carries -Z onto the direction. A
  // direction of (0,0,-5) is normalised to (0,0,-1) and gives no rotation.
  out.rotation = transform::rotation_between(Eigen::Vector3f(0, 0, -1), d.normalized());
  return out;
}

ecs::CommandResult SpawnLightsCommand::apply(ecs::World& world) {
  // Spawns are recorded in a private queue while the loop still reads the world, and take effect
  // when the queue is applied after it.
  ecs::CommandQueue queue;
  ecs::Commands commands(world, queue);
  for (const auto& [body, lights] : lights_by_parent) {
    for (const LayeredLight& layered : lights) {
      const auto placement = place(*this, world, body, layered.light);
      if (!placement) {
        TARVEN_LOG_ERROR(log_target, "{}", placement.error());
        continue;
      }
      LightSpawnData data;
      data.kind = layered.light.type_;
      data.color = {layered.light.color[0], layered.light.color[1], layered.light.color[2], 1.0f};
      // Shadows need both the command's switch and the light's own setting.
      data.shadows = shadows && layered.light.cast_shadows;
      data.transform = placement->transform;
      data.track = placement->track;
      data.layers = layered.layers;
      spawn_light_children(commands, commands.entity(placement->parent), data);
    }
  }
  queue.apply(world);
  return {};
}

void update_ambient_light(ecs::Commands& commands, const vsd::AmbientLight& ambient) {
  // Inserting the resource replaces the ambient light that was there, so the last call wins.
  commands.insert_resource(pbr::AmbientLight{
      .color = {ambient.color[0], ambient.color[1], ambient.color[2], 1.0f},
      .brightness = ambient.brightness,
      .affects_lightmapped_meshes = false,
  });
}

}  // namespace render_toolkit::spawn::light
