/*
 * Computes distance fog and packs the lights that reach one view into the fixed-size arrays of a
 * light block. pack_lights walks its input in order, drops lights on other layers or past an
 * array's limit, and turns the rest into groups of four floats. Point and spot lights share one
 * array and one counter, so input order decides which of them get a slot and at which index.
 */
#include "app_framework/pbr/lights.hpp"

#include <algorithm>
#include <cmath>

namespace app_framework::pbr {

float fog_factor(const FogFalloff& falloff, float d) {
  if (const auto* linear = std::get_if<FogLinear>(&falloff))
    return std::clamp((d - linear->start) / (linear->end - linear->start), 0.0f, 1.0f);
  if (const auto* e = std::get_if<FogExponential>(&falloff)) return 1.0f - std::exp(-d * e->density);
  const float k = d * std::get<FogExponentialSquared>(falloff).density;
  return 1.0f - std::exp(-k * k);
}

namespace {

std::array<float, 4> scaled(const render::LinearRgba& c, float s, float w) { return {c.r * s, c.g * s, c.b * s, w}; }

GpuPointLight point_light(const render::LinearRgba& color, float intensity, float range, float radius,
                          const Eigen::Affine3f& pose) {
  GpuPointLight g{};
  const Eigen::Vector3f p = pose.translation();
  // Power is spread over the whole sphere (4π) for spots too, so narrowing a cone does not
  // brighten it. A range of 20 stores 1 / 400 = 0.0025 in w.
  g.color_inverse_square_range = scaled(color, intensity / (4.0f * std::numbers::pi_v<float>), 1.0f / (range * range));
  g.position_radius = {p.x(), p.y(), p.z(), radius};
  // Scale 0 and offset 1 make cosine * scale + offset equal 1 in every direction; spots overwrite
  // both.
  g.spot_scale_offset = {0.0f, 1.0f, 0.0f, 0.0f};
  return g;
}

}  // namespace

GpuLights pack_lights(std::span<const ExtractedLight> lights, const render::RenderLayers& layers,
                      const AmbientLight& ambient) {
  GpuLights out;
  std::uint32_t& directional = out.counts[0];
  std::uint32_t& points = out.counts[1];
  for (const ExtractedLight& e : lights) {
    if (!e.layers.intersects(layers)) continue;
    if (const auto* d = std::get_if<DirectionalLight>(&e.light)) {
      if (directional == max_directional_lights) continue;
      // Column 2 is the light's +Z axis, which points back at the light; normalizing removes any
      // scale in the pose.
      const Eigen::Vector3f to_light = e.world_from_light.linear().col(2).normalized();
      out.directional[directional++] = {scaled(d->color, d->illuminance, 1.0f),
                                        {to_light.x(), to_light.y(), to_light.z(), 0.0f}};
    } else if (const auto* p = std::get_if<PointLight>(&e.light)) {
      if (points == max_point_lights) continue;
      out.point[points++] = point_light(p->color, p->intensity, p->range, p->radius, e.world_from_light);
    } else {
      const auto& s = std::get<SpotLight>(e.light);
      if (points == max_point_lights) continue;
      GpuPointLight g = point_light(s.color, s.intensity, s.range, s.radius, e.world_from_light);
      const Eigen::Vector3f forward = -e.world_from_light.linear().col(2).normalized();
      // The floor keeps the division finite when both angles are equal. Cosines of 0.9 inner and
      // 0.8 outer give scale 10 and offset −8: the cone term is 0 at the outer edge and 1 at the
      // inner.
      const float scale = 1.0f / std::max(std::cos(s.inner_angle) - std::cos(s.outer_angle), 1e-4f);
      g.spot_direction = {forward.x(), forward.y(), forward.z(), 0.0f};
      g.spot_scale_offset = {scale, -std::cos(s.outer_angle) * scale, 0.0f, 0.0f};
      out.point[points++] = g;
    }
  }
  out.ambient_color = scaled(ambient.color, ambient.brightness, 1.0f);
  return out;
}

}  // namespace app_framework::pbr
