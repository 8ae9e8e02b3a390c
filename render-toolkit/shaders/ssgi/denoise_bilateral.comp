#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// One separable pass of a cross-bilateral blur of one class, one 64-thread workgroup per
// listed 8 × 8 tile. From p, ⌊range / 2⌋ taps to each side in steps of `radius`
// (DenoiseParams), each of the class, on a surface, finite and with a normal within 60°
// of p's, weighted by exp2(−r² / (2σ²) − |Δ linear depth| − 4 (1 − cos θ)), σ = 0.1 range;
// the centre counts with weight 1. Sky pixels are copied; reflections keep p's alpha.
#include "ssgi_common.glsl"

layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;

layout(set = 0, binding = 0) uniform texture2D normals;
layout(set = 0, binding = 1) uniform texture2D hi_z_depth;
layout(set = 0, binding = 2) uniform texture2D noise_radiance_tex;
layout(std430, set = 0, binding = 3) readonly buffer DenoiseTileList { uint denoise_tile_list[]; };
layout(set = 0, binding = 4, SSGI_RGBA_FORMAT) uniform writeonly image2D radiance_tex;
layout(std430, set = 0, binding = 5) readonly buffer RayCounters { uint ray_counters[]; };
layout(std140, set = 2, binding = 0) uniform DenoiseParams {
  ivec2 radius;  // the step between taps: (n, 0) horizontal, (0, n) vertical
  int range;
} denoise_params;

#if defined(INDIRECT_RAY)
const uint CLASS_BIT = SURFACE_TAG_INDIRECT;
#elif defined(GLOSSY_RAY)
const uint CLASS_BIT = SURFACE_TAG_GLOSSY;
#else
const uint CLASS_BIT = SURFACE_TAG_MIRROR;
#endif

const float MIN_COS_ANGLE = 0.5;

struct Tap {
  bool valid;
  vec4 value;
  vec3 normal;
  float linear_depth;
};

Tap tap_at(ivec2 q) {
  Tap tap;
  const vec4 n = texelFetch(normals, q, 0);
  const float depth = texelFetch(hi_z_depth, q, 0).r;
  tap.value = texelFetch(noise_radiance_tex, q, 0);
  tap.normal = n.xyz * 2.0 - 1.0;
  tap.linear_depth = LinearEyeDepth(depth);
  tap.valid = (uint(n.a) & CLASS_BIT) != 0u && depth > 0.0 && is_finite_f32(tap.linear_depth) &&
              is_finite_vec4(tap.value);
  return tap;
}

vec4 blurred(ivec2 p, Tap centre) {
  if (!centre.valid) return vec4(0.0);
  const ivec2 size_max = ivec2(ssgiSettings.viewport_size.xy) - 1;
  const float sigma = 0.1 * float(denoise_params.range);
  vec4 sum = centre.value;
  float total = 1.0;
  for (int side = -1; side <= 1; side += 2)
    for (int r = 1; r <= denoise_params.range / 2; ++r) {
      const Tap tap = tap_at(clamp(p + side * r * denoise_params.radius, ivec2(0), size_max));
      if (!tap.valid) continue;
      const float cos_angle = max(dot(centre.normal, tap.normal), 0.0);
      if (cos_angle < MIN_COS_ANGLE) continue;
      const float weight = exp2(-float(r * r) / (2.0 * sigma * sigma) -
                                abs(centre.linear_depth - tap.linear_depth) - 4.0 * (1.0 - cos_angle));
      sum += tap.value * weight;
      total += weight;
    }
  return sum / total;
}

void denoise_bilateral() {
  const uint w = group_index_of(gl_WorkGroupID, gl_NumWorkGroups);
  if (w >= ray_counters[1]) return;
  const ivec2 p = unpack_packed_coord(denoise_tile_list[w]) + ivec2(remap_for_wave_reduction(gl_LocalInvocationIndex));
  if (any(greaterThanEqual(p, ivec2(ssgiSettings.viewport_size.xy)))) return;
  const Tap centre = tap_at(p);
  if (texelFetch(hi_z_depth, p, 0).r <= 0.0) {
    imageStore(radiance_tex, p, centre.value);
    return;
  }
  if ((uint(texelFetch(normals, p, 0).a) & CLASS_BIT) == 0u) return;
  const vec4 result = blurred(p, centre);
#ifdef INDIRECT_RAY
  imageStore(radiance_tex, p, result);
#else
  imageStore(radiance_tex, p, vec4(result.rgb, centre.value.a));
#endif
}
