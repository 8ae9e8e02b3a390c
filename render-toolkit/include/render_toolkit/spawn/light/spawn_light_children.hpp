#pragma once

// Scene lights as engine lights: one child entity of a given parent per light, carrying
// the engine light component of the light's kind, its transform, an optional `Track` and
// its render layers. Every light: colour as given, shadow maps when `shadows`.
//   Directional  illuminance; depth bias 0.02, normal bias 1.8; cascades: 4, from 0.01
//                to 150, the first ending at 10, overlap 0.2
//   Point        intensity, radius, range, shadow near z; depth bias 0.08, normal bias 0.6
//   Spot         intensity, range, radius 0, shadow near z, cone angles from degrees;
//                depth bias 0.02, normal bias 1.8
//   Rect         a spot of intensity × 5π with cones of 85° and 80° (its size, axes and
//                `normalize` are not used); biases as a spot
// (The engine's lights have no contact-shadow or light-map switch to set.)

#include <optional>
#include <variant>

#include "app_framework/ecs/commands.hpp"
#include "app_framework/pbr/lights.hpp"
#include "app_framework/pbr/shadows.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/render_layers.hpp"
#include "app_framework/transform/transform.hpp"
#include "render_toolkit/spawn/camera/track.hpp"
#include "velkora_scene_descriptor/visuals/light.hpp"

namespace render_toolkit::spawn::light {

/// One light, prepared by the caller.
struct LightSpawnData {
  velkora_scene_descriptor::visuals::LightType kind;
  /// Linear, alpha 1.
  app_framework::render::LinearRgba color{1, 1, 1, 1};
  /// The light's own cast-shadows flag and the caller's shadow switch, combined.
  bool shadows = false;
  app_framework::transform::Transform transform;
  std::optional<camera::Track> track;
  app_framework::render::RenderLayers layers;
};

/// π/180 and π as the light constants take them.
inline constexpr float degrees_to_radians = 0.017453292f;
inline constexpr float pi = 3.1415927f;

/// The engine light of each kind (Rect becomes a SpotLight).
app_framework::pbr::DirectionalLight directional_light(const velkora_scene_descriptor::visuals::DirectionalLight& light,
                                                        const LightSpawnData& data);
app_framework::pbr::CascadeShadowConfig directional_cascades();
app_framework::pbr::PointLight point_light(const velkora_scene_descriptor::visuals::PointLight& light,
                                            const LightSpawnData& data);
app_framework::pbr::SpotLight spot_light(const velkora_scene_descriptor::visuals::SpotLight& light,
                                          const LightSpawnData& data);
app_framework::pbr::SpotLight rect_light(const velkora_scene_descriptor::visuals::RectLight& light,
                                          const LightSpawnData& data);

/// Queues the spawn of the light's entity as a child of `parent`; returns `parent`.
app_framework::ecs::EntityCommands spawn_light_children(app_framework::ecs::Commands& commands,
                                                        app_framework::ecs::EntityCommands parent,
                                                        const LightSpawnData& light);

}  // namespace render_toolkit::spawn::light
