/*
 * Spawns a light probe: one entity holding an environment light made from a diffuse and a specular
 * map, the probe marker and a transform, and returns its id.
 */
#include "render_toolkit/render_utils/bake.hpp"

#include "app_framework/pbr/lights.hpp"
#include "app_framework/transform/transform.hpp"

namespace render_toolkit::render_utils {

using namespace app_framework;

ecs::Entity spawn_probe(ecs::Commands& commands, asset::Handle<image::Image> diffuse_map,
                        asset::Handle<image::Image> specular_map, const Eigen::Vector3f& position,
                        const Eigen::Vector3f& scale, float intensity) {
  pbr::EnvironmentMapLight light;
  light.diffuse_map = std::move(diffuse_map);
  light.specular_map = std::move(specular_map);
  light.intensity = intensity;
  // The light and the pose are both left unrotated, so callers place a probe by position and scale
  // alone.
  light.rotation = Eigen::Quaternionf::Identity();
  light.affects_lightmapped_mesh_diffuse = true;
  transform::Transform pose;
  pose.translation = position;
  pose.rotation = Eigen::Quaternionf::Identity();
  pose.scale = scale;
  return commands.spawn(light, pbr::LightProbe{}, pose).id();
}

}  // namespace render_toolkit::render_utils
