// The extended PBR material's fragment stages open with this: the standard material's
// bindings, the detail normal map's (50–52 of the material group), and the shading normal
// with the detail map blended over the base normal map. The framework's forward or prepass
// stage follows it (the build appends it), calling material_normal as it always does.
#ifndef MATERIAL_BIND_GROUP
#define MATERIAL_BIND_GROUP 3
#endif

// The standard material's own material_normal steps aside for the one below.
#define material_normal standard_material_normal
#include "pbr/standard_material.glsl"
#undef material_normal

layout(std140, set = MATERIAL_BIND_GROUP, binding = 50) uniform Uniform {
  vec4 scale;  // x, y: UV scale of the detail map; z: its strength
} detail;
layout(set = MATERIAL_BIND_GROUP, binding = 51) uniform texture2D detail_normal_map_texture;
layout(set = MATERIAL_BIND_GROUP, binding = 52) uniform sampler detail_normal_map_sampler;

// The standard shading normal, with the base normal map's texel blended with the detail
// map's at uv · detail.xy before it perturbs the normal in the tangent frame (t, w · n × t, n).
vec3 material_normal(vec3 world_normal, vec4 world_tangent, vec2 uv, bool front_facing) {
  vec3 n = normalize(world_normal);
  if (material_has(MATERIAL_FLAG_DOUBLE_SIDED) && !front_facing) n = -n;
  if (material_has(MATERIAL_FLAG_NORMAL_MAP_TEXTURE) && dot(world_tangent.xyz, world_tangent.xyz) > 0.0) {
    vec3 t = normalize(world_tangent.xyz - n * dot(n, world_tangent.xyz));
    vec3 b = world_tangent.w * cross(n, t);
    vec3 texel = texture(sampler2D(normal_map_texture, normal_map_sampler), uv).rgb;
#ifdef STANDARD_MATERIAL_EXT_DETAIL_NORMAL_MAP
    vec3 detail_texel =
        texture(sampler2D(detail_normal_map_texture, detail_normal_map_sampler), uv * detail.scale.xy).rgb;
    texel = blend_detail_normal(texel, detail_texel, detail.scale.z);
#endif
    vec3 m = texel * 2.0 - 1.0;
    if (material_has(MATERIAL_FLAG_FLIP_NORMAL_MAP_Y)) m.y = -m.y;
    n = normalize(m.x * t + m.y * b + m.z * n);
  }
  return n;
}
