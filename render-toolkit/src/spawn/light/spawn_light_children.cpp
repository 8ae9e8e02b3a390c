/*
 * Builds the engine light for each kind of scene light and spawns it as a child entity.
 * spawn_light_children picks the kind and calls the matching builder, which combines the kind's
 * own values with the colour and shadow switch shared through LightSpawnData. Rect lights have no
 * engine counterpart here and come out as spot lights, so both go through the same helper.
 */
#include "render_toolkit/spawn/light/spawn_light_children.hpp"

#include "app_framework/transform/hierarchy.hpp"

namespace render_toolkit::spawn::light {

namespace vsd = velkora_scene_descriptor::visuals;
using namespace app_framework;

pbr::DirectionalLight directional_light(const vsd::DirectionalLight& light, const LightSpawnData& data) {
  pbr::DirectionalLight out;
  out.color = data.color;
  out.illuminance = light.value.illuminance;
  out.shadows_enabled = data.shadows;
  // The biases shift the shadow comparison to keep surfaces from shadowing themselves. Each
  // builder sets its own pair, and point lights use a different one from directional and spot
  // lights.
  out.shadow_depth_bias = 0.02f;
  out.shadow_normal_bias = 1.8f;
  return out;
}

// Four cascades cover distances from 0.01 to 150, and the first ends at 10, so the finest shadow
// detail stays near the camera. Neighbouring cascades overlap by a fifth to soften the step
// between them.
pbr::CascadeShadowConfig directional_cascades() {
  pbr::CascadeShadowConfigBuilder builder;
  builder.num_cascades = 4;
  builder.minimum_distance = 0.01f;
  builder.maximum_distance = 150.0f;
  builder.first_cascade_far_bound = 10.0f;
  builder.overlap_proportion = 0.2f;
  return builder.build();
}

pbr::PointLight point_light(const vsd::PointLight& light, const LightSpawnData& data) {
  pbr::PointLight out;
  out.color = data.color;
  out.intensity = light.value.intensity;
  out.radius = light.value.radius;
  out.range = light.value.range;
  // The near plane comes from the scene, as for spot lights, since geometry closer than it casts
  // no shadow.
  out.shadow_map_near_z = light.value.shadow_map_near_z;
  out.shadows_enabled = data.shadows;
  out.shadow_depth_bias = 0.08f;
  out.shadow_normal_bias = 0.6f;
  return out;
}

namespace {

/// A spot light with the shared spot settings.
pbr::SpotLight spot(float intensity, float range, float shadow_map_near_z, float outer, float inner,
                    const LightSpawnData& data) {
  pbr::SpotLight out;
  out.color = data.color;
  out.intensity = intensity;
  out.range = range;
  // The spot is treated as a point source, with no size of its own.
  out.radius = 0.0f;
  out.shadow_map_near_z = shadow_map_near_z;
  out.outer_angle = outer;
  out.inner_angle = inner;
  out.shadows_enabled = data.shadows;
  out.shadow_depth_bias = 0.02f;
  out.shadow_normal_bias = 1.8f;
  return out;
}

/// The child entity: the light with its transform and `extra` components, the track when
/// there is one, and the render layers.
template <class... Extra>
void spawn_child(ecs::Commands& commands, ecs::Entity parent, const LightSpawnData& data, Extra... extra) {
  // The extra components differ by kind: a directional light brings its cascades, the others just
  // the light. Spawning them together with the transform and layers gives the entity these from
  // the start.
  ecs::EntityCommands child = commands.spawn(std::move(extra)..., data.transform, data.layers);
  if (data.track) child.insert(*data.track);
  child.insert(transform::ChildOf{parent});
}

}  // namespace

// The scene gives its angles in degrees and the engine light takes radians, so 45 becomes about
// 0.785.
pbr::SpotLight spot_light(const vsd::SpotLight& light, const LightSpawnData& data) {
  const auto& v = light.value;
  return spot(v.intensity, v.range, v.shadow_map_near_z, v.outer_angle * degrees_to_radians,
              v.inner_angle * degrees_to_radians, data);
}

pbr::SpotLight rect_light(const vsd::RectLight& light, const LightSpawnData& data) {
  // A rect light shines into its half space; a wide spot of 5π times its intensity stands in.
  const auto& v = light.value;
  // An intensity of 100 becomes about 1571. The cone is fixed at 85 degrees with the falloff
  // starting at 80, just short of a half space; the rect light's own shape is not used.
  return spot(v.intensity * pi * 5.0f, v.range, v.shadow_map_near_z, 85.0f * degrees_to_radians,
              80.0f * degrees_to_radians, data);
}

ecs::EntityCommands spawn_light_children(ecs::Commands& commands, ecs::EntityCommands parent,
                                         const LightSpawnData& light) {
  const ecs::Entity p = parent.id();
  const auto& kind = static_cast<const vsd::LightType::variant&>(light.kind);
  // The last branch takes for granted that what remains is a RectLight. A new kind of light needs
  // its own branch, or std::get throws there.
  if (const auto* l = std::get_if<vsd::DirectionalLight>(&kind))
    spawn_child(commands, p, light, directional_light(*l, light), directional_cascades());
  else if (const auto* l = std::get_if<vsd::PointLight>(&kind))
    spawn_child(commands, p, light, point_light(*l, light));
  else if (const auto* l = std::get_if<vsd::SpotLight>(&kind))
    spawn_child(commands, p, light, spot_light(*l, light));
  else
    spawn_child(commands, p, light, rect_light(std::get<vsd::RectLight>(kind), light));
  // Hands back the parent, not the new child, so that the caller can go on adding to the same
  // entity.
  return parent;
}

}  // namespace render_toolkit::spawn::light
