// Shadow lookups. The maps hold reversed depth (1 towards the light); a comparison tap
// gives the share of the 2×2 texels around a point whose depth the point's reaches
// (lit). The looked-up point moves by the light's depth bias (world units) towards the
// light and by its normal bias (map texels at the point) along the surface normal.
// The filter is the view's, a specialisation constant.
#ifndef SHADOWS_GLSL
#define SHADOWS_GLSL

#include "mesh_view_bindings.glsl"

layout(constant_id = 1) const bool SHADOW_FILTER_METHOD_HARDWARE_2X2 = false;
layout(constant_id = 2) const bool SHADOW_FILTER_METHOD_GAUSSIAN = true;
layout(constant_id = 3) const bool SHADOW_FILTER_METHOD_TEMPORAL = false;

layout(set = 1, binding = 3) uniform texture2DArray directional_shadow_maps;  // the view's cascades
layout(set = 1, binding = 4) uniform texture2DArray spot_shadow_maps;
layout(set = 1, binding = 5) uniform textureCubeArray point_shadow_maps;
layout(set = 1, binding = 6) uniform sampler shadow_sampler;  // comparison, GreaterEqual, bilinear

const uint MAX_CASCADES_PER_LIGHT = 4u;

struct DirectionalShadow {
  mat4 clip_from_world[MAX_CASCADES_PER_LIGHT];
  vec4 far_bounds;   // the view distance each cascade ends at
  vec4 texel_sizes;  // a texel's world size in each cascade
  vec4 params;       // x: depth bias, y: normal bias, z: cascade count (0: no shadows), w: first layer
  vec4 blend;        // x: overlap proportion
};
struct LocalShadow {
  mat4 clip_from_world;  // a spot light's map
  vec4 params;           // x: depth bias, y: normal bias, z: near, w: layer or cube (−1: no shadows)
  vec4 kind;             // x: 1 spot, 0 point; y: a texel's world size at distance 1
};

// Entry i belongs to the lights block's light i.
layout(std140, set = 1, binding = 7) uniform Shadows {
  DirectionalShadow directional[MAX_DIRECTIONAL_LIGHTS];
  LocalShadow local[MAX_POINT_LIGHTS];
  uvec4 frame;  // x: frame number, y: directional map size, z: spot and point map size
} shadows;

// Interleaved gradient noise in [0, 1).
float shadow_noise(vec2 p) {
  return fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715))));
}

// The per-pixel turn of the temporal filter's disc, changing every frame.
mat2 temporal_rotation() {
  float angle = 6.2831853 * shadow_noise(gl_FragCoord.xy + 5.588238 * float(shadows.frame.x % 64u));
  float c = cos(angle), s = sin(angle);
  return mat2(c, s, -s, c);
}

// Tap i of 8 on a Vogel disc of radius 1.5 (golden-angle steps).
vec2 temporal_tap(int i) {
  float r = 1.5 * sqrt((float(i) + 0.5) / 8.0);
  float a = float(i) * 2.3999632;
  return r * vec2(cos(a), sin(a));
}

float shadow_tap_2d(bool spot, vec2 uv, float layer, float depth) {
  vec4 coord = vec4(uv, layer, depth);
  return spot ? texture(sampler2DArrayShadow(spot_shadow_maps, shadow_sampler), coord)
              : texture(sampler2DArrayShadow(directional_shadow_maps, shadow_sampler), coord);
}

// The view's filter over a 2-D map layer; `texel` is one texel in uv.
float filter_shadow_2d(bool spot, vec2 uv, float layer, float depth, float texel) {
  if (SHADOW_FILTER_METHOD_HARDWARE_2X2) return shadow_tap_2d(spot, uv, layer, depth);
  float sum = 0.0;
  if (SHADOW_FILTER_METHOD_TEMPORAL) {
    mat2 turn = temporal_rotation();
    for (int i = 0; i < 8; ++i) sum += shadow_tap_2d(spot, uv + turn * temporal_tap(i) * texel, layer, depth);
    return sum / 8.0;
  }
  // Gaussian: 3×3 taps one texel apart, weights (1 2 1) ⊗ (1 2 1) / 16.
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      sum += (2.0 - abs(float(x))) * (2.0 - abs(float(y))) * shadow_tap_2d(spot, uv + vec2(x, y) * texel, layer, depth);
  return sum / 16.0;
}

// The view's filter over point-light cube `cube` in direction r (from the light); the
// taps move across r by whole texels of world size `texel`.
float filter_shadow_cube(vec3 r, float cube, float depth, float texel) {
  if (SHADOW_FILTER_METHOD_HARDWARE_2X2)
    return texture(samplerCubeArrayShadow(point_shadow_maps, shadow_sampler), vec4(r, cube), depth);
  vec3 n = normalize(r);
  vec3 t1 = normalize(cross(abs(n.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0), n));
  vec3 t2 = cross(n, t1);
  float sum = 0.0;
  if (SHADOW_FILTER_METHOD_TEMPORAL) {
    mat2 turn = temporal_rotation();
    for (int i = 0; i < 8; ++i) {
      vec2 o = turn * temporal_tap(i) * texel;
      sum += texture(samplerCubeArrayShadow(point_shadow_maps, shadow_sampler), vec4(r + t1 * o.x + t2 * o.y, cube), depth);
    }
    return sum / 8.0;
  }
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      vec3 d = r + (t1 * float(x) + t2 * float(y)) * texel;
      sum += (2.0 - abs(float(x))) * (2.0 - abs(float(y))) *
             texture(samplerCubeArrayShadow(point_shadow_maps, shadow_sampler), vec4(d, cube), depth);
    }
  return sum / 16.0;
}

// Flipped viewport: texel row v = 0.5 − ndc.y / 2.
vec2 shadow_uv(vec2 ndc) {
  return vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
}

float directional_cascade_shadow(uint light, uint cascade, vec3 p, vec3 n, vec3 to_light) {
  vec4 params = shadows.directional[light].params;
  vec3 q = p + to_light * params.x + n * (params.y * shadows.directional[light].texel_sizes[cascade]);
  vec4 clip = shadows.directional[light].clip_from_world[cascade] * vec4(q, 1.0);
  vec3 ndc = clip.xyz / clip.w;
  vec2 uv = shadow_uv(ndc.xy);
  if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) return 1.0;
  return filter_shadow_2d(false, uv, params.w + float(cascade), ndc.z, 1.0 / float(shadows.frame.y));
}

// How much of directional light `light` reaches p (1 lit, 0 shadowed); cascades blend
// where they overlap, and beyond the last one nothing is shadowed.
float directional_shadow(uint light, vec3 p, vec3 n, vec3 to_light) {
  uint count = uint(shadows.directional[light].params.z);
  float d = -(view.view_from_world * vec4(p, 1.0)).z;
  for (uint i = 0u; i < count; ++i) {
    float far_bound = shadows.directional[light].far_bounds[i];
    if (d >= far_bound) continue;
    float s = directional_cascade_shadow(light, i, p, n, to_light);
    float next_start = (1.0 - shadows.directional[light].blend.x) * far_bound;
    if (i + 1u < count && d > next_start)
      s = mix(s, directional_cascade_shadow(light, i + 1u, p, n, to_light), (d - next_start) / (far_bound - next_start));
    return s;
  }
  return 1.0;
}

// How much of point or spot light `light` at `position` reaches p.
float local_shadow(uint light, vec3 p, vec3 n, vec3 position) {
  vec4 params = shadows.local[light].params;
  if (params.w < 0.0) return 1.0;
  vec3 to_light = normalize(position - p);
  if (shadows.local[light].kind.x > 0.5) {
    mat4 clip_from_world = shadows.local[light].clip_from_world;
    float texel = shadows.local[light].kind.y * max((clip_from_world * vec4(p, 1.0)).w, 0.0);
    vec4 clip = clip_from_world * vec4(p + to_light * params.x + n * (params.y * texel), 1.0);
    if (clip.w <= 0.0) return 1.0;
    vec3 ndc = clip.xyz / clip.w;
    return filter_shadow_2d(true, shadow_uv(ndc.xy), params.w, ndc.z, 1.0 / float(shadows.frame.z));
  }
  vec3 r = p - position;
  float texel = shadows.local[light].kind.y * max(max(abs(r.x), abs(r.y)), abs(r.z));
  r = p + to_light * params.x + n * (params.y * texel) - position;
  float major = max(max(abs(r.x), abs(r.y)), abs(r.z));
  return filter_shadow_cube(r, params.w, params.z / max(major, 1e-8), texel);
}

#endif
