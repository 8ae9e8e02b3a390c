// The standard material's bind group (set 3) and the surface it describes at a fragment.
#ifndef STANDARD_MATERIAL_GLSL
#define STANDARD_MATERIAL_GLSL

const uint MATERIAL_FLAG_BASE_COLOR_TEXTURE = 1u;
const uint MATERIAL_FLAG_EMISSIVE_TEXTURE = 2u;
const uint MATERIAL_FLAG_METALLIC_ROUGHNESS_TEXTURE = 4u;
const uint MATERIAL_FLAG_NORMAL_MAP_TEXTURE = 8u;
const uint MATERIAL_FLAG_DOUBLE_SIDED = 16u;
const uint MATERIAL_FLAG_UNLIT = 32u;
const uint MATERIAL_FLAG_FOG_ENABLED = 64u;
const uint MATERIAL_FLAG_FLIP_NORMAL_MAP_Y = 128u;

const uint ALPHA_MODE_OPAQUE = 0u;
const uint ALPHA_MODE_MASK = 1u;
const uint ALPHA_MODE_BLEND = 2u;
const uint ALPHA_MODE_PREMULTIPLIED = 3u;
const uint ALPHA_MODE_ADDITIVE = 4u;
const uint ALPHA_MODE_MULTIPLY = 5u;

layout(std140, set = 3, binding = 0) uniform StandardMaterial {
  vec4 base_color;
  vec4 emissive;
  vec4 specular_tint;
  vec4 uv_row0;  // uv' = (row0 · (u, v, 1), row1 · (u, v, 1))
  vec4 uv_row1;
  vec4 surface;       // perceptual roughness, metallic, reflectance, alpha cutoff
  vec4 transmission;  // specular, diffuse, thickness, index of refraction
  uvec4 modes;        // x: flags, y: alpha mode
} material;

layout(set = 3, binding = 1) uniform texture2D base_color_texture;
layout(set = 3, binding = 2) uniform texture2D emissive_texture;
layout(set = 3, binding = 3) uniform texture2D metallic_roughness_texture;
layout(set = 3, binding = 4) uniform texture2D normal_map_texture;
layout(set = 3, binding = 5) uniform sampler base_color_sampler;
layout(set = 3, binding = 6) uniform sampler emissive_sampler;
layout(set = 3, binding = 7) uniform sampler metallic_roughness_sampler;
layout(set = 3, binding = 8) uniform sampler normal_map_sampler;

// The flags and the alpha mode pick code paths per draw, so they are read through
// `per_draw_value`, which a driver cannot fold into the shader. Lavapipe (Mesa 22.3) otherwise
// specialises a shader whose branches read only uniform values: at every bind of the
// pipeline it compiles a new copy and never frees it, megabytes a draw. The fragment's x
// is never negative, so the value is unchanged.
uint per_draw_value(uint value) { return value + uint(gl_FragCoord.x < 0.0); }

bool material_has(uint flag) { return (per_draw_value(material.modes.x) & flag) != 0u; }

uint material_alpha_mode() { return per_draw_value(material.modes.y); }

vec2 material_uv(vec2 uv) {
  vec3 h = vec3(uv, 1.0);
  return vec2(dot(material.uv_row0.xyz, h), dot(material.uv_row1.xyz, h));
}

// Base colour with vertex colour and texture, alpha included.
vec4 material_base_color(vec2 uv, vec4 vertex_color) {
  vec4 c = material.base_color * vertex_color;
  if (material_has(MATERIAL_FLAG_BASE_COLOR_TEXTURE)) c *= texture(sampler2D(base_color_texture, base_color_sampler), uv);
  return c;
}

// Whether the fragment is dropped: a mask material below its cutoff.
bool material_discards(float alpha) {
  return material_alpha_mode() == ALPHA_MODE_MASK && alpha < material.surface.w;
}

// The shading normal: the interpolated normal (flipped on back faces of double-sided
// materials), perturbed by the normal map (y negated when flipped) in the tangent frame
// (t, w · n × t, n).
vec3 material_normal(vec3 world_normal, vec4 world_tangent, vec2 uv, bool front_facing) {
  vec3 n = normalize(world_normal);
  if (material_has(MATERIAL_FLAG_DOUBLE_SIDED) && !front_facing) n = -n;
  if (material_has(MATERIAL_FLAG_NORMAL_MAP_TEXTURE) && dot(world_tangent.xyz, world_tangent.xyz) > 0.0) {
    vec3 t = normalize(world_tangent.xyz - n * dot(n, world_tangent.xyz));
    vec3 b = world_tangent.w * cross(n, t);
    vec3 m = texture(sampler2D(normal_map_texture, normal_map_sampler), uv).rgb * 2.0 - 1.0;
    if (material_has(MATERIAL_FLAG_FLIP_NORMAL_MAP_Y)) m.y = -m.y;
    n = normalize(m.x * t + m.y * b + m.z * n);
  }
  return n;
}

// perceptual roughness and metallic, scaled by the texture's green and blue.
vec2 material_roughness_metallic(vec2 uv) {
  vec2 rm = material.surface.xy;
  if (material_has(MATERIAL_FLAG_METALLIC_ROUGHNESS_TEXTURE))
    rm *= texture(sampler2D(metallic_roughness_texture, metallic_roughness_sampler), uv).gb;
  return rm;
}

vec3 material_emissive(vec2 uv) {
  vec3 e = material.emissive.rgb;
  if (material_has(MATERIAL_FLAG_EMISSIVE_TEXTURE)) e *= texture(sampler2D(emissive_texture, emissive_sampler), uv).rgb;
  return e;
}

#endif
